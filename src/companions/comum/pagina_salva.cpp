#include "companions/comum/pagina_salva.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/base/arquivo_atomico.h"
#include "platform/base/erro.h"

namespace zandrino {
namespace {

std::string Juntar(const std::string& pasta, const std::string& nome) {
  if (pasta.empty()) return nome;
  return pasta.back() == '/' ? pasta + nome : pasta + "/" + nome;
}

[[noreturn]] void Falhar(const std::string& caminho, int erro) {
  throw EZandrino("Não foi possível gravar " + caminho + ": " + std::strerror(erro));
}

// A complete, synced temporary file in `pasta`; returns its path.
std::string GravarTemporario(const std::string& pasta, const std::string& html) {
  std::string modelo = Juntar(pasta, ".consulta-XXXXXX");
  int fd = mkstemp(modelo.data());
  if (fd < 0) Falhar(modelo, errno);
  std::size_t escrito = 0;
  while (escrito < html.size()) {
    ssize_t n = write(fd, html.data() + escrito, html.size() - escrito);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int erro = errno;
      close(fd);
      unlink(modelo.c_str());
      Falhar(modelo, erro);
    }
    escrito += static_cast<std::size_t>(n);
  }
  fchmod(fd, 0644);
  if (fsync(fd) != 0 || close(fd) != 0) {
    int erro = errno;
    unlink(modelo.c_str());
    Falhar(modelo, erro);
  }
  return modelo;
}

}  // namespace

std::string GravarPaginaUnica(const std::string& pasta, const std::string& html) {
  const std::string caminho = Juntar(pasta, "page.html");
  GravarArquivoAtomico(caminho, html);
  return caminho;
}

std::string GravarConsultaNumerada(const std::string& pasta, const std::string& html) {
  const std::string temporario = GravarTemporario(pasta, html);
  for (unsigned n = 1;; ++n) {
    const std::string caminho = Juntar(pasta, "consulta_" + std::to_string(n) + ".html");
    if (link(temporario.c_str(), caminho.c_str()) == 0) {
      unlink(temporario.c_str());
      return caminho;
    }
    if (errno != EEXIST) {
      int erro = errno;
      unlink(temporario.c_str());
      Falhar(caminho, erro);
    }
  }
}

}  // namespace zandrino
