#include "cliente_bruto.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace zandrino::teste {
namespace {

long CampoStatus(pid_t pid, const std::string& campo) {
  std::ifstream arquivo(pid ? "/proc/" + std::to_string(pid) + "/status" : "/proc/self/status");
  std::string linha;
  while (std::getline(arquivo, linha))
    if (linha.rfind(campo + ":", 0) == 0) return std::strtol(linha.c_str() + campo.size() + 1, nullptr, 10);
  return -1;
}

// Content-Length of a header block, 0 when absent.
size_t TamanhoCorpo(const std::string& cabecalhos) {
  std::istringstream linhas(cabecalhos);
  std::string linha;
  while (std::getline(linhas, linha)) {
    if (linha.size() > 15 && strncasecmp(linha.c_str(), "content-length:", 15) == 0)
      return std::strtoul(linha.c_str() + 15, nullptr, 10);
  }
  return 0;
}

}  // namespace

ConexaoBruta::ConexaoBruta(int porta) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  sockaddr_in endereco{};
  endereco.sin_family = AF_INET;
  endereco.sin_port = htons(static_cast<uint16_t>(porta));
  endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0) {
    ::close(fd);
    return;
  }
  int sim = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &sim, sizeof sim);
  fd_ = fd;
}

ConexaoBruta::~ConexaoBruta() {
  if (fd_ >= 0) ::close(fd_);
}

ConexaoBruta::ConexaoBruta(ConexaoBruta&& outra) noexcept : fd_(outra.fd_), pendente_(std::move(outra.pendente_)) {
  outra.fd_ = -1;
}

bool ConexaoBruta::Enviar(const std::string& bytes) {
  size_t enviados = 0;
  while (fd_ >= 0 && enviados < bytes.size()) {
    ssize_t n = ::send(fd_, bytes.data() + enviados, bytes.size() - enviados, MSG_NOSIGNAL);
    if (n <= 0) return false;
    enviados += static_cast<size_t>(n);
  }
  return fd_ >= 0;
}

std::vector<RespostaBruta> ConexaoBruta::Ler(size_t quantas) {
  std::vector<RespostaBruta> respostas;
  char bloco[16384];
  while (respostas.size() < quantas) {
    auto fimCabecalho = pendente_.find("\r\n\r\n");
    if (fimCabecalho != std::string::npos) {
      RespostaBruta resposta;
      resposta.cabecalhos = pendente_.substr(0, fimCabecalho + 2);
      size_t tamanho = TamanhoCorpo(resposta.cabecalhos);
      if (pendente_.size() >= fimCabecalho + 4 + tamanho) {
        resposta.linhaStatus = resposta.cabecalhos.substr(0, resposta.cabecalhos.find("\r\n"));
        if (resposta.linhaStatus.size() >= 12) resposta.status = std::atoi(resposta.linhaStatus.c_str() + 9);
        resposta.corpo = pendente_.substr(fimCabecalho + 4, tamanho);
        pendente_.erase(0, fimCabecalho + 4 + tamanho);
        respostas.push_back(std::move(resposta));
        continue;
      }
    }
    pollfd espera{fd_, POLLIN, 0};
    if (fd_ < 0 || ::poll(&espera, 1, 20000) <= 0) break;
    ssize_t n = ::recv(fd_, bloco, sizeof bloco, 0);
    if (n <= 0) break;
    pendente_.append(bloco, static_cast<size_t>(n));
  }
  return respostas;
}

bool ConexaoBruta::FechadaPeloServidor(int limiteMs) {
  auto prazo = std::chrono::steady_clock::now() + std::chrono::milliseconds(limiteMs);
  char bloco[4096];
  while (fd_ >= 0) {
    auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(prazo - std::chrono::steady_clock::now());
    if (resta.count() <= 0) return false;
    pollfd espera{fd_, POLLIN, 0};
    if (::poll(&espera, 1, static_cast<int>(resta.count())) <= 0) return false;
    ssize_t n = ::recv(fd_, bloco, sizeof bloco, 0);
    if (n <= 0) return true;
  }
  return false;
}

int ThreadsDoProcesso(pid_t pid) { return static_cast<int>(CampoStatus(pid, "Threads")); }

long MemoriaResidenteKiB(pid_t pid) { return CampoStatus(pid, "VmRSS"); }

}  // namespace zandrino::teste
