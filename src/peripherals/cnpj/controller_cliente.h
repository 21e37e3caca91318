#pragma once
#include <string>

#include "host/company/empresa.h"
#include "peripherals/cnpj/modelo_cnpj.h"
#include "platform/http_client/cliente_http.h"

namespace zandrino {

// The company lookup of /cliente/consultacnpj, with the captcha the web front
// end obtained and the user typed.
class TControllerCliente {
 public:
  // `cliente` replaces the libcurl client (tests).
  explicit TControllerCliente(std::unique_ptr<IClienteHttp> cliente = nullptr);

  // Queries the Receita's registration card and SEFAZ's registry (federal
  // unit pUF, the CNPJ as received) and answers the TEntidade as JSON.
  // Raises the certificate messages, "Consulta de IE não realizada.
  // Obrigatório Certificado Digital." without a certificate serial, the
  // Receita client's errors (a refused captcha among them) and the registry's.
  std::string ConsultaCNPJ(const std::string& pCNPJ, const std::string& pCaptcha, const std::string& pUF,
                           const TCaptcha& Captcha, const TEmpresa& pEmpresa);

 private:
  std::unique_ptr<IClienteHttp> cliente_;
};

// "31/12/2024" as a date; the empty date for anything else.
TDataHora DataDoCartao(const std::string& texto);

}  // namespace zandrino
