// The reference for the service benchmark: the same HTTP library with the same
// connection handling, answering "ok" with no middleware at all.
#include <httplib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/socket.h>

#include "host/http/fila_por_conexao.h"

int main(int argc, char** argv) {
  int porta = argc > 1 ? std::atoi(argv[1]) : 0;
  httplib::Server servidor;
  servidor.new_task_queue = [] { return new zandrino::FilaPorConexao(1024); };
  servidor.set_tcp_nodelay(true);
  servidor.set_keep_alive_max_count(100000);
  int soqueteEscuta = -1;
  servidor.set_socket_options([&soqueteEscuta](int sock) {
    int sim = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim);
    soqueteEscuta = sock;
  });
  servidor.Get("/conexao/conexao", [](const httplib::Request&, httplib::Response& resposta) {
    resposta.set_content("ok", "text/plain; charset=UTF-8");
  });
  if (porta == 0) porta = servidor.bind_to_any_port("127.0.0.1");
  else if (!servidor.bind_to_port("127.0.0.1", porta)) return 1;
  if (soqueteEscuta >= 0) ::listen(soqueteEscuta, SOMAXCONN);  // as the service does
  std::printf("porta %d\n", porta);
  std::fflush(stdout);
  servidor.listen_after_bind();
}
