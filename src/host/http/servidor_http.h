#pragma once
#include <memory>
#include <mutex>
#include <string>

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

  // Starts listening; port 0 takes any free port. Raises EZandrino when the
  // address cannot be taken (port in use or not permitted).
  void Escutar(const std::string& host, int porta);
  // Closes the port and the idle connections at once; a request whose
  // handler is running still gets its answer if it comes within a second.
  // Then everything closes, whatever the clients do: a handler blocked on a
  // device never holds the stop (its answer is dropped).
  void Parar();
  bool Escutando() const;
  // The port actually listened on (useful with port 0).
  int PortaAtual() const;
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
