#include "host/settings/senha_circunflexo.h"

#include "host/settings/settings.h"

namespace zandrino {

std::string SenhaCircunflexo(const std::string& senha, const ParametrosEmbaralhador& parametros) {
  return "^" + Embaralhar(senha, parametros);
}

std::string LerSenhaCircunflexo(const std::string& secao, const std::string& chaveSenha,
                                const std::string& chaveUsuario, const std::string& chaveServidor,
                                const std::string& arquivo,
                                const ParametrosEmbaralhador& parametros) {
  std::string valor = LerIni(secao, chaveSenha, arquivo, "");
  bool simples = valor.empty() || valor.front() != '^';
  if (simples && !valor.empty() && !LerIni(secao, chaveUsuario, arquivo, "").empty() &&
      !LerIni(secao, chaveServidor, arquivo, "").empty()) {
    GravarIni(secao, chaveSenha, SenhaCircunflexo(valor, parametros), arquivo);
    valor = LerIni(secao, chaveSenha, arquivo, "");
  }
  return SenhaDoValor(valor, parametros);
}

std::string SenhaDoValor(const std::string& valor, const ParametrosEmbaralhador& parametros) {
  // A plain password left as typed (user or server still blank) is the
  // password itself; decoding it would turn it into garbage.
  if (valor.empty() || valor.front() != '^') return valor;
  return Desembaralhar(valor.substr(1), parametros);
}

}  // namespace zandrino
