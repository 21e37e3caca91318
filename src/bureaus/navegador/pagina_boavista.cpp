#include "bureaus/navegador/pagina_boavista.h"

#include "host/core/requisicao.h"

namespace zandrino {
namespace {

// Every `de` (any case) replaced by `para`.
std::string TrocarSemCaixa(const std::string& texto, const std::string& de, const std::string& para) {
  // Case changes keep every byte where it is, so positions hold in `texto`.
  const std::string minusculo = Minusculas(texto);
  const std::string procurado = Minusculas(de);
  std::string saida;
  std::size_t inicio = 0;
  for (std::size_t pos = minusculo.find(procurado); pos != std::string::npos; pos = minusculo.find(procurado, inicio)) {
    saida.append(texto, inicio, pos - inicio);
    saida += para;
    inicio = pos + procurado.size();
  }
  return saida.append(texto, inicio);
}

std::string SemBarraFinal(std::string endereco) {
  while (!endereco.empty() && endereco.back() == '/') endereco.pop_back();
  return endereco;
}

}  // namespace

std::string PaginaSalvaBoaVista(const std::string& html, const std::vector<std::string>& quadros,
                                const std::string& definicao, const std::string& portal) {
  if (quadros.empty()) return html;
  const std::string recursos = SemBarraFinal(definicao) + "/DefineWeb/resources/";
  if (quadros.size() > 1) {
    std::string segundo = TrocarSemCaixa(quadros[1], "resources/", recursos);
    if (segundo.find("<title>Boa Vista") != std::string::npos) return segundo;
  }
  if (quadros[0].empty()) return html;  // a frame the page would not let us read
  const std::string primeiro = TrocarSemCaixa(quadros[0], "resources/", recursos);
  return TrocarSemCaixa(primeiro, "app/templates/", SemBarraFinal(portal) + "/app/templates/");
}

}  // namespace zandrino
