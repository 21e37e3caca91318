#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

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
  // Told the port and the addresses ("127.0.0.1:211", "[::1]:211") after
  // every press that started listening, whoever pressed (the command line,
  // the window's "/service" press, its timer, a person).
  std::function<void(int porta, const std::vector<std::string>& enderecos)> aoEscutar;
  // Told each notice of a press about where it listens (an entry of
  // Servidor/Interfaces skipped, the network refused), besides the error log.
  std::function<void(const std::string& aviso)> aoAvisar;
};

// The listen switch: starts or stops the HTTP service, on the addresses
// Servidor/Interfaces allows (see interfaces_escuta.h). The middleware chain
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
  // Where it listens now ("127.0.0.1:211", "[::1]:211").
  std::vector<std::string> EnderecosAtuais() const;
  // The notices of the last start (see EtapasEscuta::aoAvisar); none after a stop.
  std::vector<std::string> AvisosEscuta() const;
  // Waits until queued access-log lines are on disk.
  void DescarregarLogAcesso();

 private:
  void Iniciar();
  void Avisar(const std::string& aviso);

  EtapasEscuta etapas_;
  mutable std::mutex guarda_;
  ServidorHttp servidor_;
  std::shared_ptr<LogAcesso> logAcesso_;
  // Apart from guarda_, which a press holds throughout: the window reads
  // the notices while a press may be waiting for the checkout.
  mutable std::mutex guardaAvisos_;
  std::vector<std::string> avisos_;
  bool bIniciou_ = false;
  bool inicioUnicoFeito_ = false;
};

}  // namespace zandrino
