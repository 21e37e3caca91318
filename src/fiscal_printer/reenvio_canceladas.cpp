#include "fiscal_printer/reenvio_canceladas.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "host/core/programa.h"
#include "host/integration/arquivos.h"
#include "host/integration/funcao_class.h"
#include "host/http/codificacao_url.h"
#include "host/web_api/conexao_rest.h"

namespace zandrino {

int ReenviaVendasCanceladas() {
  static std::mutex passagem;
  std::lock_guard lock(passagem);
  int aceitos = 0;
  try {
    std::vector<std::string> arquivos;
    const std::string pasta = PastaPrograma() + "ECF/INTEGRA/";
    if (!std::filesystem::is_directory(pasta)) return 0;
    BuscaArquivos(arquivos, pasta, "CANCELADA_*.json");
    std::sort(arquivos.begin(), arquivos.end());
    for (const auto& arquivo : arquivos) {
      try {
        std::string texto = LerArquivo(arquivo);
        TConexaoREST conexao;
        conexao.ConectaAPI(EnderecoAPIWeb("/quelmar/cupom/v1/cancelarvenda?"), CodificaURL(texto), {}, {},
                           TTipoRequisicao::Post, 20000);
        if (conexao.status() == 200) {
          std::filesystem::remove(arquivo);
          ++aceitos;
        }
      } catch (const std::exception&) {
        // The file stays for the next pass.
      }
    }
  } catch (const std::exception&) {
  }
  return aceitos;
}

}  // namespace zandrino
