// Ping latency while many connections sit idle or trickle a header that
// never ends: opens N connections to the service (half send nothing, half
// send the first line of a request and one more header line before each
// ping), then times fresh-connection pings to GET /conexao/conexao.
//
//   bench-ping-ocioso PORT [connections, default 2000] [pings, default 50]
// With 0 pings it only holds the connections, for at most a minute.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

int Conectar(int porta) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in endereco{};
  endereco.sin_family = AF_INET;
  endereco.sin_port = htons(static_cast<uint16_t>(porta));
  endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  int sim = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &sim, sizeof sim);
  return fd;
}

void Enviar(int fd, const std::string& texto) { ::send(fd, texto.data(), texto.size(), MSG_NOSIGNAL); }

// Milliseconds from connect to the end of the answer's header (the body is two bytes).
double Ping(int porta) {
  auto inicio = std::chrono::steady_clock::now();
  int fd = Conectar(porta);
  if (fd < 0) return -1;
  timeval limite{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limite, sizeof limite);
  Enviar(fd, "GET /conexao/conexao HTTP/1.1\r\nHost: x\r\nAuthorization: Basic cXVlbG1hcjp0b2JydXZh\r\n\r\n");
  std::string resposta;
  char bloco[4096];
  while (resposta.find("\r\n\r\n") == std::string::npos) {
    ssize_t n = ::recv(fd, bloco, sizeof bloco, 0);
    if (n <= 0) break;
    resposta.append(bloco, static_cast<size_t>(n));
  }
  ::close(fd);
  if (resposta.rfind("HTTP/1.1 200", 0) != 0) return -1;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 64;
  const int porta = std::atoi(argv[1]);
  const int quantas = argc > 2 ? std::atoi(argv[2]) : 2000;
  const int pings = argc > 3 ? std::atoi(argv[3]) : 50;
  rlimit limite{};
  ::getrlimit(RLIMIT_NOFILE, &limite);
  limite.rlim_cur = limite.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limite);

  std::vector<int> lentas;
  for (int i = 0; i < quantas; ++i) {
    int fd = Conectar(porta);
    if (fd < 0) {
      std::fprintf(stderr, "only %d connections opened\n", i);
      return 1;
    }
    if (i % 2) Enviar(fd, "GET /conexao/conexao HTTP/1.1\r\nHost: x\r\n");
    lentas.push_back(fd);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  if (pings <= 0) {
    std::this_thread::sleep_for(std::chrono::seconds(60));
    return 0;
  }
  std::vector<double> tempos;
  for (int i = 0; i < pings; ++i) {
    for (size_t j = 1; j < lentas.size(); j += 2) Enviar(lentas[j], "X-Lento: 1\r\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    double tempo = Ping(porta);
    if (tempo < 0) {
      std::fprintf(stderr, "ping %d failed\n", i);
      return 1;
    }
    tempos.push_back(tempo);
  }
  std::sort(tempos.begin(), tempos.end());
  std::printf("ping with %d idle or trickling connections: p50 %.3f ms, p99 %.3f ms, max %.3f ms\n", quantas,
              tempos[tempos.size() / 2], tempos[std::min(tempos.size() - 1, tempos.size() * 99 / 100)], tempos.back());
  for (int fd : lentas) ::close(fd);
}
