// The reference for the service benchmark: the same HTTP server (connection
// handling, parsing, handler threads) with no middleware at all, answering
// "ok" from a single route.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/http/servidor_http.h"

int main(int argc, char** argv) {
  int porta = argc > 1 ? std::atoi(argv[1]) : 0;
  sigset_t sinais;
  sigemptyset(&sinais);
  sigaddset(&sinais, SIGINT);
  sigaddset(&sinais, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &sinais, nullptr);
  signal(SIGPIPE, SIG_IGN);
  zandrino::ServidorHttp servidor;
  servidor.Rotas().Registrar("GET", "conexao", "conexao",
                             [](zandrino::Requisicao&, zandrino::Resposta& resposta) { resposta.Enviar("ok"); });
  servidor.Escutar("127.0.0.1", porta);
  std::printf("porta %d\n", servidor.PortaAtual());
  std::fflush(stdout);
  int sinal = 0;
  sigwait(&sinais, &sinal);
  servidor.Parar();
}
