#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/http/cadeia_middleware.h"
#include "host/http/tabela_rotas.h"

namespace zandrino {

struct NucleoHttp;
class Trabalhadores;

// The local HTTP service: HTTP/1.0 and 1.1 with keep-alive and pipelining,
// every request through the middleware chain and then the route table.
// Connections are served by a couple of I/O threads and hold no thread while
// they wait for bytes; each complete request runs on a handler thread of its
// own (handlers may block on windows and devices).
class ServidorHttp {
 public:
  ServidorHttp();
  ~ServidorHttp();
  ServidorHttp(const ServidorHttp&) = delete;
  ServidorHttp& operator=(const ServidorHttp&) = delete;

  CadeiaMiddleware& Cadeia();
  TabelaRotas& Rotas();

  // An address the machine could not listen on, left out of a listen.
  struct EnderecoOmitido {
    std::string endereco;  // as given
    std::string motivo;    // the system's reason
  };

  // Starts listening on every address given (IP literals such as
  // "127.0.0.1", "::1", "0.0.0.0", "::"), all on one port; with port 0 the
  // first bind takes a free port and the others share it. An address this
  // machine does not have (no IPv6, an address of no interface) is left out
  // and answered; any other failure (port in use or not permitted), or no
  // address left, raises EZandrino and nothing listens.
  std::vector<EnderecoOmitido> EscutarEm(const std::vector<std::string>& enderecos, int porta);
  // One address ("localhost" stands for 127.0.0.1); raises when it cannot be taken.
  void Escutar(const std::string& host, int porta);
  // Closes the port and the idle connections at once; a request whose
  // handler is running still gets its answer if it comes within a second.
  // Then everything closes, whatever the clients do: a handler blocked on a
  // device never holds the stop (its answer is dropped).
  void Parar();
  bool Escutando() const;
  // The port actually listened on (useful with port 0).
  int PortaAtual() const;
  // Where it listens now, as "127.0.0.1:211" and "[::1]:211"; empty when stopped.
  std::vector<std::string> EnderecosAtuais() const;
  // Connections open now (for diagnostics and tests).
  size_t ConexoesAbertas() const;

 private:
  struct Transporte;

  std::shared_ptr<NucleoHttp> nucleo_;
  std::unique_ptr<Trabalhadores> trabalhadores_;
  mutable std::mutex guarda_;
  std::unique_ptr<Transporte> transporte_;
};

}  // namespace zandrino
