#pragma once
#include <atomic>
#include <string>

#include "platform/sat/integrador_mfe.h"

namespace zandrino::mfesim {

// The integrador as the application sees it. State (the validator's payment
// queue) lives in `pastaEstado`; switch files there:
//   silencioso  requests stay unanswered while it exists
//   pos_valor   the value the next status query reports as paid on the POS
//               (removed when used); without it the POS pays the value asked
class SimuladorMFE {
 public:
  SimuladorMFE(std::string entrada, std::string saida, std::string bibliotecaSat, std::string pastaEstado);
  // Serves requests until `parar` becomes true, checking every `intervaloMs`.
  void Rodar(const std::atomic<bool>& parar, int intervaloMs = 20);
  // Answers every request now in the input folder.
  void Atender();
  // One request's answer (public for tests).
  RespostaIntegrador Responder(const std::string& identificador, const PedidoIntegrador& pedido);

 private:
  RespostaIntegrador MFe(const PedidoIntegrador& pedido);
  RespostaIntegrador VFPe(const PedidoIntegrador& pedido);

  std::string entrada_, saida_, bibliotecaSat_, pastaEstado_;
  void* sat_ = nullptr;
};

}  // namespace zandrino::mfesim
