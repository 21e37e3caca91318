#include "proxy_connect.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace zandrino::teste {
namespace {

int Conectar(const std::string& destino) {
  const size_t doisPontos = destino.rfind(':');
  if (doisPontos == std::string::npos) return -1;
  sockaddr_in endereco{};
  endereco.sin_family = AF_INET;
  endereco.sin_port = htons(static_cast<uint16_t>(std::stoi(destino.substr(doisPontos + 1))));
  std::string host = destino.substr(0, doisPontos);
  if (host == "localhost") host = "127.0.0.1";
  if (inet_pton(AF_INET, host.c_str(), &endereco.sin_addr) != 1) return -1;
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (::connect(s, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0) {
    ::close(s);
    return -1;
  }
  return s;
}

bool EnviarTudo(int s, const char* dados, size_t tamanho) {
  while (tamanho > 0) {
    ssize_t n = ::send(s, dados, tamanho, MSG_NOSIGNAL);
    if (n <= 0) return false;
    dados += n;
    tamanho -= static_cast<size_t>(n);
  }
  return true;
}

std::string Cabecalho(const std::string& pedido, const std::string& nome) {
  for (size_t inicio = pedido.find("\r\n"); inicio != std::string::npos;) {
    inicio += 2;
    const size_t fim = pedido.find("\r\n", inicio);
    const std::string linha = pedido.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
    if (linha.size() > nome.size() && strncasecmp(linha.c_str(), nome.c_str(), nome.size()) == 0 &&
        linha[nome.size()] == ':') {
      size_t valor = linha.find_first_not_of(' ', nome.size() + 1);
      return valor == std::string::npos ? "" : linha.substr(valor);
    }
    inicio = fim;
  }
  return "";
}

}  // namespace

ProxyConnect::ProxyConnect() {
  escuta_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in endereco{};
  endereco.sin_family = AF_INET;
  endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t tamanho = sizeof endereco;
  if (::bind(escuta_, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0 || ::listen(escuta_, 16) != 0 ||
      ::getsockname(escuta_, reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0)
    throw std::runtime_error("proxy: cannot listen on loopback");
  porta_ = ntohs(endereco.sin_port);
  aceitador_ = std::thread([this] { Aceitar(); });
}

ProxyConnect::~ProxyConnect() {
  parar_ = true;
  ::shutdown(escuta_, SHUT_RDWR);
  aceitador_.join();
  {
    std::lock_guard trava(guarda_);
    for (int s : abertos_) ::shutdown(s, SHUT_RDWR);
  }
  for (auto& t : conexoes_) t.join();
  for (int s : abertos_) ::close(s);
  ::close(escuta_);
}

std::vector<ProxyConnect::Tunel> ProxyConnect::Tuneis() const {
  std::lock_guard trava(guarda_);
  return tuneis_;
}

void ProxyConnect::Aceitar() {
  while (!parar_) {
    int cliente = ::accept(escuta_, nullptr, nullptr);
    if (cliente < 0) return;
    std::lock_guard trava(guarda_);
    abertos_.push_back(cliente);
    conexoes_.emplace_back([this, cliente] { Atender(cliente); });
  }
}

void ProxyConnect::Atender(int cliente) {
  std::string pedido;
  char bloco[16384];
  while (pedido.find("\r\n\r\n") == std::string::npos && pedido.size() < 65536) {
    ssize_t n = ::recv(cliente, bloco, sizeof bloco, 0);
    if (n <= 0) return;
    pedido.append(bloco, static_cast<size_t>(n));
  }
  const size_t fimLinha = pedido.find("\r\n");
  const std::string linha = pedido.substr(0, fimLinha);
  if (linha.rfind("CONNECT ", 0) != 0) {
    const char* recusa = "HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n";
    EnviarTudo(cliente, recusa, std::strlen(recusa));
    return;
  }
  const std::string destino = linha.substr(8, linha.find(' ', 8) - 8);
  {
    std::lock_guard trava(guarda_);
    tuneis_.push_back({destino, Cabecalho(pedido, "Proxy-Authorization")});
  }
  int servidor = Conectar(destino);
  if (servidor < 0) {
    const char* falha = "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n";
    EnviarTudo(cliente, falha, std::strlen(falha));
    return;
  }
  {
    std::lock_guard trava(guarda_);
    abertos_.push_back(servidor);
  }
  const char* pronto = "HTTP/1.1 200 Connection established\r\n\r\n";
  EnviarTudo(cliente, pronto, std::strlen(pronto));
  // Bytes the client sent after its request already belong to the tunnel.
  const size_t corpo = pedido.find("\r\n\r\n") + 4;
  if (corpo < pedido.size()) EnviarTudo(servidor, pedido.data() + corpo, pedido.size() - corpo);
  pollfd fds[2] = {{cliente, POLLIN, 0}, {servidor, POLLIN, 0}};
  while (!parar_ && ::poll(fds, 2, 200) >= 0) {
    for (int i = 0; i < 2; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = ::recv(fds[i].fd, bloco, sizeof bloco, 0);
      if (n <= 0 || !EnviarTudo(fds[1 - i].fd, bloco, static_cast<size_t>(n))) {
        ::shutdown(cliente, SHUT_RDWR);
        ::shutdown(servidor, SHUT_RDWR);
        return;
      }
    }
  }
}

}  // namespace zandrino::teste
