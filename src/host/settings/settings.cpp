#include "host/settings/settings.h"

#include <algorithm>

#include "host/core/programa.h"
#include "platform/base/erro.h"
#include "platform/ini/ini_profile.h"

namespace zandrino {

std::string CaminhoQuelmarIni() { return PastaPrograma() + "quelmar.ini"; }

std::string CaminhoArquivoIni(const std::string& arquivo) {
  std::string caminho = arquivo;
  std::replace(caminho.begin(), caminho.end(), '\\', '/');
  if (caminho.empty() || caminho.front() == '/') return caminho;
  return PastaPrograma() + caminho;
}

std::string LerIni(const std::string& secao, const std::string& chave, const std::string& arquivo,
                   const std::string& padrao) {
  if (arquivo.empty()) return padrao;
  try {
    return LerPerfilIni(CaminhoArquivoIni(arquivo), secao, chave, padrao);
  } catch (const std::exception&) {
    return padrao;
  }
}

void GravarIni(const std::string& secao, const std::string& chave, const std::string& valor,
               const std::string& arquivo) {
  if (arquivo.empty()) throw EZandrino("Arquivo de configuração não informado");
  try {
    GravarPerfilIni(CaminhoArquivoIni(arquivo), secao, chave, valor);
  } catch (const EZandrino&) {
    throw;
  } catch (const std::exception& erro) {
    throw EZandrino(erro.what());
  }
}

}  // namespace zandrino
