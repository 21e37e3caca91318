#include "bureaus/navegador/pagina_boavista.h"

#include <cctype>

namespace zandrino {
namespace {

bool IguaisSemCaixa(const std::string& texto, std::size_t posicao, const std::string& procurado) {
  if (posicao + procurado.size() > texto.size()) return false;
  for (std::size_t k = 0; k < procurado.size(); ++k)
    if (std::tolower(static_cast<unsigned char>(texto[posicao + k])) !=
        std::tolower(static_cast<unsigned char>(procurado[k])))
      return false;
  return true;
}

std::string TrocarSemCaixa(const std::string& texto, const std::string& de, const std::string& para) {
  std::string saida;
  for (std::size_t i = 0; i < texto.size();) {
    if (IguaisSemCaixa(texto, i, de)) {
      saida += para;
      i += de.size();
    } else {
      saida += texto[i++];
    }
  }
  return saida;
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
