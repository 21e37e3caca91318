#include "bureaus/settings/ini_boavista_scpc.h"

#include <utility>
#include <vector>

#include "host/settings/settings.h"
#include "platform/base/erro.h"

namespace zandrino {

TIniBoaVistaSCPC RetornaIni() {
  const std::string ini = CaminhoIni();
  auto ler = [&](const char* chave) { return LerIni("BOAVISTA_CDL", chave, ini, ""); };
  TIniBoaVistaSCPC dados;
  dados.FbvcdlCodigoCdl = ler("CODIGOCDL");
  dados.FbvcdlCodigoAssociado = ler("CODIGOASSOCIADO");
  dados.FbvcdlCodigoFilial = ler("CODIGOFILIAL");
  dados.FbvcdlSenha = ler("SENHA");
  dados.FbvcdlUsuario = ler("USUARIO");
  dados.FbvcdlWsdl = ler("WSDL");
  dados.FbvcdlUrl = ler("URL");
  dados.FbvcdlWsdlConsulta = ler("WSDLCONSULTA");
  dados.FbvcdlUrlConsulta = ler("URLCONSULTA");
  return dados;
}

void ValidaTagsIniBoaVistaSCPC(const TIniBoaVistaSCPC& ini) {
  const std::vector<std::pair<const char*, const std::string*>> chaves = {
      {"CODIGOCDL", &ini.FbvcdlCodigoCdl},     {"CODIGOASSOCIADO", &ini.FbvcdlCodigoAssociado},
      {"CODIGOFILIAL", &ini.FbvcdlCodigoFilial}, {"SENHA", &ini.FbvcdlSenha},
      {"USUARIO", &ini.FbvcdlUsuario},           {"WSDL", &ini.FbvcdlWsdl},
      {"URL", &ini.FbvcdlUrl},                   {"WSDLCONSULTA", &ini.FbvcdlWsdlConsulta},
      {"URLCONSULTA", &ini.FbvcdlUrlConsulta}};
  std::string faltando;
  for (const auto& [nome, valor] : chaves) {
    if (!valor->empty()) continue;
    if (!faltando.empty()) faltando += ", ";
    faltando += nome;
  }
  if (!faltando.empty())
    throw EZandrino("A(s) tag(s): " + faltando +
                    " não foram informadas no modulo BOAVISTA_CDL do arquivo Zandrino.ini");
}

}  // namespace zandrino
