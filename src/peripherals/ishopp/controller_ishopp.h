#pragma once
#include <string>

#include "peripherals/ishopp/modelo_ishopp.h"

namespace zandrino {

// The three operations with the mall's system, each one exchange of files
// with its client program (troca_ishopp.h).
class TControllerIshopp {
 public:
  // Customer data for a document: the TRetorno as JSON, every field empty
  // when the client gave no answer.
  std::string BuscaDadosShopp(const std::string& sCNPJ);

  // Sends a sale. Without an answer nothing more happens. A status "ERRO"
  // (any case) raises "Erro retornado pelo sistema do iShopp/iBasi: " (with
  // the mall's message when the status is exactly "ERRO"); otherwise the
  // mall's integration number is registered in the ERP through the web API,
  // and a refusal there raises the API's message.
  void GeraVendaShopp(const TIshopp& venda);

  // Sends a sale's removal; the client's answer is not evaluated.
  void GeraExclusaoVendaShopp(const TIshopp& venda);
};

}  // namespace zandrino
