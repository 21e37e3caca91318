#include "app/verificacao/arquivos_programa.h"

#include <algorithm>
#include <filesystem>

#include "host/core/programa.h"

namespace zandrino {

std::vector<std::string> ArquivosIni(const std::string& prefixo) {
  std::vector<std::string> nomes;
  std::error_code erro;
  for (std::filesystem::directory_iterator it(PastaPrograma(), erro), fim; !erro && it != fim; it.increment(erro)) {
    const std::string nome = it->path().filename().string();
    if (nome.size() >= prefixo.size() + 4 && nome.rfind(prefixo, 0) == 0 &&
        nome.compare(nome.size() - 4, 4, ".ini") == 0 && it->is_regular_file(erro))
      nomes.push_back(nome);
  }
  std::sort(nomes.begin(), nomes.end());
  return nomes;
}

std::string CodigoDoArquivo(const std::string& nome, const std::string& prefixo) {
  return nome.substr(prefixo.size(), nome.size() - prefixo.size() - 4);
}

}  // namespace zandrino
