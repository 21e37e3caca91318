#pragma once
#include <vector>

#include "host/status/painel_estado.h"

namespace zandrino {

// Each NF-e/NFC-e company with the certificate its notes name, then every
// store certificate no company names. Red under 30 days, expired or unusable.
std::vector<CertificadoPainel> CertificadosPainel();

}  // namespace zandrino
