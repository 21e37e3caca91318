#include "platform/base/arquivo_atomico.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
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

std::string PastaDe(const std::string& caminho) {
  const auto barra = caminho.find_last_of('/');
  if (barra == std::string::npos) return ".";
  return barra == 0 ? "/" : caminho.substr(0, barra);
}

// The permissions the replacement gets: the present file's, or the default
// of its kind for a new one; never more than 0600 for a file of secrets.
// None: let open() apply the default and the umask.
std::optional<mode_t> PermissoesDaSubstituta(const std::string& caminho, AcessoArquivo acesso) {
  struct stat atual {};
  if (::stat(caminho.c_str(), &atual) != 0) return std::nullopt;
  mode_t modo = atual.st_mode & 07777;
  if (acesso == AcessoArquivo::Restrito) modo &= 0600;
  return modo;
}

}  // namespace

void SincronizarPasta(const std::string& caminho) {
  const std::string pasta = PastaDe(caminho);
  int fd = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw EZandrino(Motivo("Erro ao abrir a pasta", pasta));
  int r = ::fsync(fd);
  // Some file systems (and /proc-like ones) refuse fsync on folders: there
  // is nothing more to make durable then.
  const bool falhou = r != 0 && errno != EINVAL && errno != EROFS;
  const int erro = errno;
  ::close(fd);
  if (falhou) {
    errno = erro;
    throw EZandrino(Motivo("Erro ao gravar a pasta", pasta));
  }
}

void SincronizarArquivo(const std::string& caminho) {
  int fd = ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return;
    throw EZandrino(Motivo("Erro ao abrir o arquivo", caminho));
  }
  const bool falhou = ::fsync(fd) != 0;
  const int erro = errno;
  ::close(fd);
  if (falhou) {
    errno = erro;
    throw EZandrino(Motivo("Erro ao gravar o arquivo", caminho));
  }
  SincronizarPasta(caminho);
}

void GravarArquivoAtomico(const std::string& caminho, const std::string& conteudo, AcessoArquivo acesso,
                          Sincronia sincronia) {
  const bool sincronizar = sincronia == Sincronia::Imediata;
  std::string temporario = NomeTemporario(caminho);
  const auto modo = PermissoesDaSubstituta(caminho, acesso);
  const mode_t inicial = acesso == AcessoArquivo::Restrito ? 0600 : 0644;
  int fd = ::open(temporario.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, inicial);
  if (fd < 0) throw EZandrino(Motivo("Erro ao criar o arquivo", caminho));
  try {
    if (modo && ::fchmod(fd, *modo) != 0) throw EZandrino(Motivo("Erro ao gravar o arquivo", caminho));
    EscreverTudo(fd, conteudo, caminho);
    if (sincronizar && ::fsync(fd) != 0) throw EZandrino(Motivo("Erro ao gravar o arquivo", caminho));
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
  if (sincronizar) SincronizarPasta(caminho);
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
