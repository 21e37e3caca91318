/*
 * Reads a whole file into a string in blocks, telling a missing file (nullopt) from one that fails
 * to open or read (an exception).
 */
#include "platform/ini/leitura_arquivo.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/base/erro.h"

namespace zandrino {

std::optional<std::string> LerArquivoSeExiste(const std::string& caminho) {
  int fd = ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // ENOTDIR means a parent in the path is not a directory, so the file cannot exist either.
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    throw EZandrino("Erro ao abrir o arquivo \"" + caminho + "\": " + std::strerror(errno));
  }
  std::string conteudo;
  char bloco[8192];
  for (;;) {
    ssize_t lidos = ::read(fd, bloco, sizeof bloco);
    if (lidos == 0) break;
    if (lidos < 0) {
      // A signal interrupted the read before any data arrived; try again.
      if (errno == EINTR) continue;
      // Taken before close, which may change errno.
      std::string motivo = std::strerror(errno);
      ::close(fd);
      throw EZandrino("Erro ao ler o arquivo \"" + caminho + "\": " + motivo);
    }
    conteudo.append(bloco, static_cast<size_t>(lidos));
  }
  ::close(fd);
  return conteudo;
}

}  // namespace zandrino
