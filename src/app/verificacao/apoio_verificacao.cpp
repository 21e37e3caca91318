#include "app/verificacao/apoio_verificacao.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "host/settings/settings.h"

namespace zandrino {

namespace fs = std::filesystem;

std::string DataTexto(std::time_t momento) {
  std::tm partes{};
  gmtime_r(&momento, &partes);
  char texto[16];
  std::strftime(texto, sizeof texto, "%d/%m/%Y", &partes);
  return texto;
}

long DiasAte(std::time_t momento) {
  const long segundos = static_cast<long>(momento - std::time(nullptr));
  return segundos >= 0 ? segundos / 86400 : -((-segundos + 86399) / 86400);
}

std::string ProblemaPasta(const std::string& pasta) {
  struct stat info {};
  if (::stat(pasta.c_str(), &info) != 0) return "a pasta " + pasta + " não existe";
  if (!S_ISDIR(info.st_mode)) return pasta + " não é uma pasta";
  if (::access(pasta.c_str(), R_OK | W_OK | X_OK) != 0)
    return "sem permissão de leitura e escrita em " + pasta + " para o usuário " + UsuarioAtual();
  return {};
}

std::string ProblemaPastaACriar(const std::string& pasta) {
  std::error_code erro;
  fs::path caminho = fs::absolute(pasta, erro).lexically_normal();
  if (fs::exists(caminho, erro)) return ProblemaPasta(caminho.string());
  while (caminho.has_parent_path() && caminho != caminho.parent_path() && !fs::exists(caminho, erro))
    caminho = caminho.parent_path();
  if (::access(caminho.c_str(), W_OK | X_OK) != 0)
    return "a pasta " + pasta + " não existe e não pode ser criada em " + caminho.string() + " pelo usuário " +
           UsuarioAtual();
  return {};
}

std::optional<std::string> ValorPresente(const std::string& arquivo, const std::string& secao,
                                         const std::string& chave) {
  // A sentinel no settings value can hold (control characters are refused).
  const std::string ausente = "\x01";
  std::string valor = LerIni(secao, chave, arquivo, ausente);
  if (valor == ausente) return std::nullopt;
  return valor;
}

std::string UsuarioAtual() {
  if (auto* conta = getpwuid(geteuid())) return conta->pw_name;
  return std::to_string(geteuid());
}

}  // namespace zandrino
