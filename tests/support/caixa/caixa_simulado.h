#pragma once
// The shop's checkout as the coupon and card tests set it up: the virtual
// fiscal printer and a TEF Dial manager (tools/tef-sim) answering in the
// service's exchange folders, on a thread of the test.
#include <atomic>
#include <memory>
#include <thread>

#include "servico_teste.h"
#include "simulador_tef.h"

namespace zandrino::teste {

class CaixaSimulado {
 public:
  // Writes the ECF and TEF settings into the service's folder and starts the
  // manager, which looks for requests every `pausaMs`.
  explicit CaixaSimulado(ServicoTeste& servico, int pausaMs = 5);
  ~CaixaSimulado();
  CaixaSimulado(const CaixaSimulado&) = delete;
  CaixaSimulado& operator=(const CaixaSimulado&) = delete;

  SimuladorTEF& Tef() { return *tef_; }

 private:
  std::unique_ptr<SimuladorTEF> tef_;
  std::atomic<bool> parar_{false};
  std::thread thread_;
};

}  // namespace zandrino::teste
