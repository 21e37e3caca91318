#include "platform/nfe/servicos_nfe.h"

#include <filesystem>

#include "platform/base/erro.h"
#include "platform/ini/ini_profile.h"
#include "platform/nfe/esquemas.h"

namespace zandrino::nfe {

std::string ArquivoServicosNfe(const std::string& pastaPrograma) {
  std::filesystem::path local = std::filesystem::path(pastaPrograma) / "servicos-nfe.ini";
  std::error_code erro;
  if (std::filesystem::is_regular_file(local, erro)) return local.string();
  return (std::filesystem::path(PastaDadosNfe()) / "servicos-nfe.ini").string();
}

std::string SecaoServicos(const std::string& uf, int ambiente, int modelo, const std::string& contingencia) {
  std::string base = contingencia.empty() ? uf : contingencia;
  for (auto& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return base + "-" + std::to_string(ambiente == 1 ? 1 : 2) + "-" + std::to_string(modelo);
}

std::string EnderecoServico(const std::string& arquivo, const std::string& secao, const std::string& chave) {
  std::string url = LerPerfilIni(arquivo, secao, chave, "");
  if (url.empty()) throw EZandrino("Serviço " + chave + " não encontrado para " + secao + " em " + arquivo);
  return url;
}

}  // namespace zandrino::nfe
