#include "bureaus/settings/senha_bureau.h"

#include "host/settings/embaralhador.h"
#include "host/settings/settings.h"

namespace zandrino {
namespace {

std::string Aparado(const std::string& texto) {
  const std::size_t inicio = texto.find_first_not_of(" \t");
  if (inicio == std::string::npos) return {};
  return texto.substr(inicio, texto.find_last_not_of(" \t") - inicio + 1);
}

}  // namespace

std::string LerSenhaBureau(const std::string& secao) {
  const std::string arquivo = CaminhoIni();
  std::string guardada = Aparado(LerIni(secao, "SENHA", arquivo, ""));
  if (guardada.empty() || guardada.front() != '^') {
    GravarIni(secao, "SENHA", "^" + Embaralhar(guardada, kEmbaralhadorBureau), arquivo);
    guardada = Aparado(LerIni(secao, "SENHA", arquivo, ""));
  }
  return Desembaralhar(guardada.empty() ? std::string() : guardada.substr(1), kEmbaralhadorBureau);
}

}  // namespace zandrino
