#pragma once
#include <httplib.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/process/processos.h"
#include "servico_teste.h"
#include "simulador_tef.h"

namespace zandrino::teste {

// The shop the soak runs in: a program folder with the virtual ECF ("ECFV"),
// TEF Dial answered by the simulated manager on a thread of this process, the
// back-office simulator, and the real service as a child that may be killed
// at any moment and started again on the same folder.
class LojaSoak {
 public:
  LojaSoak();
  ~LojaSoak();

  // Starts the service and waits for it to listen; false (with its output in
  // `saida`) when it did not.
  bool Iniciar(std::string* saida);
  // SIGKILL, at most once per run of the service; true when this call killed it.
  bool Matar();
  // Waits for a killed (or stopping) service to be gone.
  void Recolher();
  // SIGTERM and wait: the end of the soak.
  void Encerrar();

  // POST on the running service; no value when it did not answer (killed).
  std::optional<httplib::Response> Post(const std::string& caminho, const std::string& corpo, int limiteSegundos = 60);
  int PortaBackOffice() const { return servico_.PortaSimulador(); }

  SimuladorTEF& TEF() { return *tef_; }
  const SimuladorTEF& TEF() const { return *tef_; }
  std::string PastaECF() const { return servico_.Pasta() + "/ECFV"; }
  std::string PastaIntegra() const { return servico_.Pasta() + "/ECF/INTEGRA"; }
  // The virtual ECF's state; null when it cannot be read yet.
  nlohmann::json EstadoECF() const;
  // Recorded back-office calls whose path starts with `caminho`.
  nlohmann::json Chamadas(const std::string& caminho) const;
  // Records (.json, .jsonl) under ECF/INTEGRA, sub-folders too, whose name
  // starts with `prefixo`: full paths, sorted.
  std::vector<std::string> Arquivos(const std::string& prefixo) const;

 private:
  ServicoTeste servico_;
  std::unique_ptr<SimuladorTEF> tef_;
  std::atomic<bool> pararTEF_{false};
  std::thread threadTEF_;
  std::mutex guardaFilho_;
  ProcessoFilho filho_;
  bool morto_ = false;
  int porta_ = 0;
  int inicios_ = 0;
};

}  // namespace zandrino::teste
