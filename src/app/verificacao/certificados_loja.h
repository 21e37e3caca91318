#pragma once
// The certificate store (certificados/) as the installation check reads it:
// every file, opened with its password from the settings, nothing written.
#include <optional>
#include <string>
#include <vector>

#include "platform/nfe/certificado_a1.h"

namespace zandrino {

struct CertificadoDaLoja {
  std::string arquivo;                            // file name in certificados/
  std::optional<nfe::CertificadoA1> certificado;  // none when it did not open
  std::string problema;                           // why it did not open
  std::string correcao;
};

// Every .pfx and .p12 file of the store, in file-name order (the store's).
std::vector<CertificadoDaLoja> CertificadosDaLoja();

// The subject's first part ("CN=EMPRESA LTDA:123..."), to name a certificate.
std::string NomeCertificado(const nfe::CertificadoA1& certificado);

}  // namespace zandrino
