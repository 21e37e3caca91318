#include "platform/nfe/servicos_nfe.h"

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "platform/base/arquivo_atomico.h"
#include "platform/base/erro.h"
#include "platform/ini/memory_ini.h"
#include "platform/nfe/esquemas.h"

namespace zandrino::nfe {
namespace {

// The table is read for every address a note needs (three per NFC-e), and it
// holds every state's sections: it is parsed once and read again only when
// the file changes.
struct TabelaLida {
  dev_t dispositivo = 0;
  ino_t inode = 0;
  off_t tamanho = -1;
  long long modificado = 0;
  std::shared_ptr<const IniMemoria> ini;
};

std::shared_ptr<const IniMemoria> Tabela(const std::string& arquivo) {
  // Never destroyed: request threads may read it while the process ends.
  static auto* guarda = new std::mutex;
  static auto* lidas = new std::map<std::string, TabelaLida>;
  struct stat info {};
  if (::stat(arquivo.c_str(), &info) != 0) return std::make_shared<IniMemoria>();
  const long long modificado = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
  {
    std::lock_guard trava(*guarda);
    auto it = lidas->find(arquivo);
    if (it != lidas->end() && it->second.dispositivo == info.st_dev && it->second.inode == info.st_ino &&
        it->second.tamanho == info.st_size && it->second.modificado == modificado)
      return it->second.ini;
  }
  auto ini = std::make_shared<IniMemoria>();
  ini->CarregarTexto(LerArquivo(arquivo));
  std::lock_guard trava(*guarda);
  (*lidas)[arquivo] = {info.st_dev, info.st_ino, info.st_size, modificado, ini};
  return ini;
}

}  // namespace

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
  std::string url = Tabela(arquivo)->LerTexto(secao, chave, "");
  if (url.empty()) throw EZandrino("Serviço " + chave + " não encontrado para " + secao + " em " + arquivo);
  return url;
}

}  // namespace zandrino::nfe
