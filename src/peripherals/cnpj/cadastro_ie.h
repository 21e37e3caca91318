#pragma once
// The state-registration (IE) lookup of the CNPJ routes: the SEFAZ registry
// query of the NF-e web services, made with the company's certificate. The
// NF-e subsystem provides it; the program wires it in at start
// (DefinirConsultaCadastroIE), so this subsystem does not depend on that one.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/company/empresa.h"

namespace zandrino {

// One registration of a registry answer.
struct CadastroIE {
  std::string ie;
  std::string fantasia;  // trade name
  std::string situacao;  // "1": enabled
};

struct ResultadoCadastroIE {
  std::vector<CadastroIE> cadastros;  // in the answer's order
  std::string xml;                    // the raw answer
};

// A registry query configured for one company.
class IConsultaCadastroIE {
 public:
  virtual ~IConsultaCadastroIE() = default;
  // True when the configured certificate has a serial number.
  virtual bool TemCertificado() const = 0;
  // Queries the registry of `uf` for `cnpj`; raises EZandrino on failure.
  virtual ResultadoCadastroIE Consultar(const std::string& uf, const std::string& cnpj) = 0;
};

// Configures a query for the company; raises the certificate messages when
// its certificate is missing or expired.
using FabricaConsultaCadastroIE = std::function<std::unique_ptr<IConsultaCadastroIE>(const TEmpresa&)>;

void DefinirConsultaCadastroIE(FabricaConsultaCadastroIE fabrica);
// Raises EZandrino when no query was wired in.
std::unique_ptr<IConsultaCadastroIE> CriarConsultaCadastroIE(const TEmpresa& empresa);

// The IE and trade name an answer gives: the first registration's IE; with
// more than one registration, the first one enabled (situation 1) gives its
// IE and its trade name, each only when not empty. `fantasia` is left as it
// is unless that registration replaces it.
void AplicarCadastros(const ResultadoCadastroIE& resultado, std::string& ie, std::string& fantasia);

}  // namespace zandrino
