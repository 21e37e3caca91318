#include "bureaus/serasa/conta_serasa.h"

#include "host/settings/embaralhador.h"
#include "host/settings/settings.h"

namespace zandrino::serasa {

namespace {

std::string Aparado(const std::string& texto) {
  const std::size_t inicio = texto.find_first_not_of(" \t");
  if (inicio == std::string::npos) return {};
  return texto.substr(inicio, texto.find_last_not_of(" \t") - inicio + 1);
}

}  // namespace

ContaSerasa LerContaSerasa() {
  const std::string arquivo = CaminhoIni();
  ContaSerasa conta;
  conta.email = LerIni("CONSULTA_SERASA", "EMAIL", arquivo, "");
  std::string guardada = Aparado(LerIni("CONSULTA_SERASA", "SENHA", arquivo, ""));
  if (guardada.empty() || guardada.front() != '^') {
    GravarIni("CONSULTA_SERASA", "SENHA", "^" + Embaralhar(guardada, kEmbaralhadorBureau), arquivo);
    guardada = Aparado(LerIni("CONSULTA_SERASA", "SENHA", arquivo, ""));
  }
  conta.senha = Desembaralhar(guardada.empty() ? std::string() : guardada.substr(1), kEmbaralhadorBureau);
  return conta;
}

}  // namespace zandrino::serasa
