#pragma once
#include <vector>

#include "host/status/painel_estado.h"

namespace zandrino {

// The newest CF-e of the integration folder (their markers), at most 50.
std::vector<DocumentoRecente> DocumentosCFe();
// The newest NF-e and NFC-e of the journal, at most 50.
std::vector<DocumentoRecente> DocumentosNFe();
// The newest card transactions the TEF component of the moment kept.
std::vector<DocumentoRecente> DocumentosCartao();
// SEFAZ per company, as the newest journal record of each one tells.
std::vector<LinhaEstado> EstadoSefaz();
// Each CUPS printer the reports are sent to (section RELATORIOS), named as
// the report printing notes its jobs, with the reports that use it.
std::vector<LinhaEstado> ImpressorasRelatorio();

}  // namespace zandrino
