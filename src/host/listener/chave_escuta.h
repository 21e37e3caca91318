#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "host/http/log_acesso.h"
#include "host/http/servidor_http.h"

namespace zandrino {

// What a press of the listen switch runs besides listening itself; each
// subsystem plugs its part in at start-up.
struct EtapasEscuta {
  // Start checks; false abandons the press (nothing else runs). Receives
  // the switch's caption at the moment of the press.
  std::function<bool(const std::string& legenda)> verificacoesInicio;
  // Shared device controllers, prepared on every press.
  std::function<void()> prepararControladores;
  // Route registrations, once per process after the middleware chain.
  std::function<void(TabelaRotas&)> registrarRotas;
  // Once-per-process work after the routes (proxy reading, version report).
  std::function<void()> inicioUnico;
  // Told the port after every press that started listening, whoever pressed
  // (the command line, the window's "/service" press, its timer, a person).
  std::function<void(int porta)> aoEscutar;
};

// The listen switch: starts or stops the HTTP service. The middleware chain
// and the routes are installed once per process, on the first press, even
// when that first listen fails.
class ChaveEscuta {
 public:
  static constexpr const char* LegendaIniciar = "Iniciar Escuta";
  static constexpr const char* LegendaParar = "Parar Escuta";

  explicit ChaveEscuta(EtapasEscuta etapas);
  ~ChaveEscuta();

  // One press: start checks, controllers, then stop or (set up once and) listen.
  // A failed listen raises EZandrino; the switch stays stopped.
  void Pressionar();
  // Stops listening if it is (close sequence).
  void Parar();

  bool Escutando() const;
  std::string Legenda() const;
  bool Configurado() const;
  int PortaAtual() const;
  // Waits until queued access-log lines are on disk.
  void DescarregarLogAcesso();

 private:
  void Iniciar();

  EtapasEscuta etapas_;
  mutable std::mutex guarda_;
  ServidorHttp servidor_;
  std::shared_ptr<LogAcesso> logAcesso_;
  bool bIniciou_ = false;
  bool inicioUnicoFeito_ = false;
};

}  // namespace zandrino
