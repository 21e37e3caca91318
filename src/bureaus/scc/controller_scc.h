#pragma once
#include <string>

#include "bureaus/scc/modelo_scc.h"

namespace zandrino::scc {

// The SCC Relato query of one CNPJ: login, then the Relato with the token.
// One per request.
class TControllerSCC {
 public:
  TControllerSCC(const TSCC& pSCC, std::string pEmpresa) : scc_(pSCC), empresa_(std::move(pEmpresa)) {}
  // Logs in with SERASA_SCC's account, asks for the Relato and gives the
  // composed text. Raises the failure's message (HTTP client, HTTP status,
  // an answer that is not a JSON object, a login without "token").
  std::string OrvaldeSCC();

 private:
  const TSCC& scc_;
  std::string empresa_;
};

// The CNPJ as the service takes it: "/", "." and "-" removed.
std::string DocumentoConsultado(const std::string& cnpj);

// "Consulta Serasa SCC Check": the short text composed from the Relato's
// identification, registration status, summary and score.
std::string TextoRelato(const TRelatoClass& relato, const std::string& documento);

}  // namespace zandrino::scc
