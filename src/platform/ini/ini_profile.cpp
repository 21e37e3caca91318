#include "platform/ini/ini_profile.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "platform/base/arquivo_atomico.h"
#include "platform/ini/leitura_arquivo.h"
#include "platform/ini/linhas_ini.h"

namespace zandrino {
namespace {

LinhasIni CarregarLinhas(const std::string& arquivo) {
  auto conteudo = LerArquivoSeExiste(arquivo);
  return conteudo ? LinhasIni::DeTexto(*conteudo) : LinhasIni();
}

// A read-modify-write of one file must not overlap another one of the same
// file, or the later rename would drop the earlier change. Two spellings of
// one path ("./a.ini", "a.ini") share the mutex.
std::mutex& MutexDoArquivo(const std::string& arquivo) {
  static std::mutex guarda;
  static std::map<std::string, std::unique_ptr<std::mutex>> mutexes;
  std::error_code erro;
  auto caminho = std::filesystem::weakly_canonical(std::filesystem::absolute(arquivo), erro);
  std::string chave = erro ? arquivo : caminho.string();
  std::lock_guard lock(guarda);
  auto& mutex = mutexes[chave];
  if (!mutex) mutex = std::make_unique<std::mutex>();
  return *mutex;
}

template <typename Alteracao>
void AlterarArquivo(const std::string& arquivo, Alteracao alteracao) {
  std::lock_guard lock(MutexDoArquivo(arquivo));
  LinhasIni linhas = CarregarLinhas(arquivo);
  // Settings files hold scrambled passwords, codes and certificate
  // passwords: only the service's user reads them.
  if (alteracao(linhas)) GravarArquivoAtomico(arquivo, linhas.Texto(), AcessoArquivo::Restrito);
}

}  // namespace

std::string LerPerfilIni(const std::string& arquivo, const std::string& secao,
                         const std::string& chave, const std::string& padrao) {
  return CarregarLinhas(arquivo).Ler(secao, chave).value_or(padrao);
}

void GravarPerfilIni(const std::string& arquivo, const std::string& secao,
                     const std::string& chave, const std::string& valor) {
  AlterarArquivo(arquivo, [&](LinhasIni& linhas) {
    linhas.Gravar(secao, chave, valor);
    return true;
  });
}

void ApagarChavePerfilIni(const std::string& arquivo, const std::string& secao,
                          const std::string& chave) {
  AlterarArquivo(arquivo, [&](LinhasIni& linhas) { return linhas.ApagarChave(secao, chave); });
}

std::vector<std::string> SecoesPerfilIni(const std::string& arquivo) {
  return CarregarLinhas(arquivo).Secoes();
}

std::vector<std::string> ChavesPerfilIni(const std::string& arquivo, const std::string& secao) {
  return CarregarLinhas(arquivo).Chaves(secao);
}

}  // namespace zandrino
