/*
 * Fetches report names from the web API and cuts the answer into a list by plain character work,
 * without a JSON parser.
 */
#include "gui/lista_relatorios.h"

#include "host/web_api/conexao_rest.h"

namespace zandrino {

std::vector<std::string> ItensRelatorios(const std::string& resposta) {
  std::string limpo;
  for (char c : resposta)
    if (c != '[' && c != ']' && c != '"') limpo += c;
  std::vector<std::string> itens;
  // An answer of [] ends here with no items; otherwise the push after the loop would add one blank
  // name.
  if (limpo.empty()) return itens;
  size_t inicio = 0;
  for (size_t virgula; (virgula = limpo.find(',', inicio)) != std::string::npos; inicio = virgula + 1)
    itens.push_back(limpo.substr(inicio, virgula - inicio));
  itens.push_back(limpo.substr(inicio));
  return itens;
}

std::vector<std::string> BuscarRelatorios() {
  TConexaoREST conexao;
  conexao.ConectaAPI(EnderecoAPIWeb("/quelmar/impressao/v1/retornarelatorios?"), "", {}, {},
                     TTipoRequisicao::Get, 5000);
  if (conexao.status() != 200) return {};
  return ItensRelatorios(conexao.response());
}

}  // namespace zandrino
