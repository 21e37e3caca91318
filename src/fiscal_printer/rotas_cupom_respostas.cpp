#include "fiscal_printer/rotas_cupom_respostas.h"

#include "host/http/codificacao_url.h"
#include "host/core/programa.h"
#include "platform/base/arquivo_atomico.h"

namespace zandrino {
namespace {

std::string Caminho(const std::string& empresa, int32_t codVenda) {
  const std::string pasta = PastaPrograma() + "ECF/RESPOSTAS/";
  CriarPasta(pasta);
  // Encoded: a company text never leaves the folder or names another file.
  return pasta + CodificaURL(empresa) + "_" + std::to_string(codVenda) + ".json";
}

}  // namespace

std::optional<std::string> RespostaDaVenda(const std::string& empresa, int32_t codVenda) {
  if (codVenda == 0) return std::nullopt;
  std::string texto = LerArquivo(Caminho(empresa, codVenda));
  if (texto.empty()) return std::nullopt;
  return texto;
}

void GuardarRespostaDaVenda(const std::string& empresa, int32_t codVenda, const std::string& json) {
  if (codVenda == 0) return;
  GravarArquivoAtomico(Caminho(empresa, codVenda), json);
}

}  // namespace zandrino
