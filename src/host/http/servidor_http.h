#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "host/http/cadeia_middleware.h"
#include "host/http/tabela_rotas.h"

namespace httplib {
class Server;
}

namespace zandrino {

// The local HTTP service: plain HTTP/1.1, every request through the
// middleware chain and then the route table.
class ServidorHttp {
 public:
  ServidorHttp();
  ~ServidorHttp();

  CadeiaMiddleware& Cadeia() { return cadeia_; }
  TabelaRotas& Rotas() { return rotas_; }

  // Starts listening; port 0 takes any free port. Raises EZandrino when the
  // address cannot be taken (port in use or not permitted).
  void Escutar(const std::string& host, int porta);
  void Parar();
  bool Escutando() const;
  // The port actually listened on (useful with port 0).
  int PortaAtual() const;

 private:
  void Atender(Requisicao& requisicao, Resposta& resposta) const;

  CadeiaMiddleware cadeia_;
  TabelaRotas rotas_;
  mutable std::mutex guarda_;
  std::unique_ptr<httplib::Server> servidor_;
  std::thread escuta_;
  int porta_ = 0;
};

}  // namespace zandrino
