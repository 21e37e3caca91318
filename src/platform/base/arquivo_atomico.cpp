#include "platform/base/arquivo_atomico.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/base/erro.h"

namespace zandrino {
namespace {

std::string Motivo(const std::string& acao, const std::string& caminho) {
  return acao + " \"" + caminho + "\": " + std::strerror(errno);
}

void EscreverTudo(int fd, const std::string& conteudo, const std::string& caminho) {
  const char* dados = conteudo.data();
  size_t restante = conteudo.size();
  while (restante > 0) {
    ssize_t escrito = ::write(fd, dados, restante);
    if (escrito < 0) {
      if (errno == EINTR) continue;
      throw EZandrino(Motivo("Erro ao gravar o arquivo", caminho));
    }
    dados += escrito;
    restante -= static_cast<size_t>(escrito);
  }
}

std::string NomeTemporario(const std::string& caminho) {
  static std::atomic<unsigned> contador{0};
  return caminho + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(contador++);
}

}  // namespace

void GravarArquivoAtomico(const std::string& caminho, const std::string& conteudo) {
  std::string temporario = NomeTemporario(caminho);
  int fd = ::open(temporario.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw EZandrino(Motivo("Erro ao criar o arquivo", caminho));
  try {
    EscreverTudo(fd, conteudo, caminho);
    if (::fsync(fd) != 0) throw EZandrino(Motivo("Erro ao gravar o arquivo", caminho));
  } catch (...) {
    ::close(fd);
    ::unlink(temporario.c_str());
    throw;
  }
  ::close(fd);
  if (::rename(temporario.c_str(), caminho.c_str()) != 0) {
    auto erro = Motivo("Erro ao gravar o arquivo", caminho);
    ::unlink(temporario.c_str());
    throw EZandrino(erro);
  }
}

void AnexarLinha(const std::string& caminho, const std::string& linha) {
  // One write() of the whole line on an O_APPEND descriptor is atomic with
  // respect to other appenders; the mutex also keeps threads of this process
  // from splitting a long line.
  static std::mutex guarda;
  std::lock_guard lock(guarda);
  int fd = ::open(caminho.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) throw EZandrino(Motivo("Erro ao abrir o arquivo", caminho));
  try {
    EscreverTudo(fd, linha + "\n", caminho);
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
}

std::string LerArquivo(const std::string& caminho) {
  std::ifstream entrada(caminho, std::ios::binary);
  if (!entrada) return {};
  std::ostringstream texto;
  texto << entrada.rdbuf();
  return texto.str();
}

void CriarPasta(const std::string& caminho) {
  std::error_code erro;
  std::filesystem::create_directories(caminho, erro);
  if (erro) throw EZandrino("Erro ao criar a pasta \"" + caminho + "\": " + erro.message());
}

}  // namespace zandrino
