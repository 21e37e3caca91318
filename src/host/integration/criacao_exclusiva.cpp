#include "host/integration/criacao_exclusiva.h"
#include "platform/base/data_local.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/base/arquivo_atomico.h"
#include "platform/base/erro.h"

namespace zandrino::integracao_detalhe {

bool GravarNovoArquivo(const std::string& caminho, const std::string& conteudo) {
  static std::atomic<unsigned> contador{0};
  // The content is complete on disk before the name appears: a hard link to a
  // finished temporary file either creates the name or fails because it exists.
  std::string temporario = caminho + ".novo." + std::to_string(getpid()) + "." + std::to_string(contador++);
  GravarArquivoAtomico(temporario, conteudo);
  int r = link(temporario.c_str(), caminho.c_str());
  int erro = errno;
  unlink(temporario.c_str());
  if (r == 0) {
    SincronizarPasta(caminho);
    return true;
  }
  if (erro == EEXIST) return false;
  throw EZandrino("Não foi possível gravar " + caminho + ": " + std::strerror(erro));
}

bool MoverSemSobrescrever(const std::string& de, const std::string& para) {
  if (renameat2(AT_FDCWD, de.c_str(), AT_FDCWD, para.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without RENAME_NOREPLACE: link refuses an existing name too.
    if (link(de.c_str(), para.c_str()) != 0) return false;
    unlink(de.c_str());
  }
  // Both folders: the new name must survive a power loss, and so must the old one's removal.
  SincronizarPasta(para);
  SincronizarPasta(de);
  return true;
}

std::string AgoraFormatado(const char* formato) { return ::zandrino::AgoraFormatado(formato); }

}  // namespace zandrino::integracao_detalhe
