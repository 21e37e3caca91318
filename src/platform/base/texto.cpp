#include "platform/base/texto.h"

#include <cctype>
#include <exception>

namespace zandrino {

int InteiroOu(const std::string& texto, int padrao) {
  try {
    size_t fim = 0;
    int valor = std::stoi(texto, &fim);
    return fim == texto.size() ? valor : padrao;
  } catch (const std::exception&) {
    return padrao;
  }
}

std::vector<std::string> DividirLinhas(const std::string& texto) {
  std::vector<std::string> linhas;
  std::string atual;
  for (char c : texto) {
    if (c == '\n') {
      if (!atual.empty() && atual.back() == '\r') atual.pop_back();
      linhas.push_back(atual);
      atual.clear();
    } else {
      atual += c;
    }
  }
  if (!atual.empty()) linhas.push_back(atual);
  return linhas;
}

std::string Aparar(const std::string& texto, const char* brancos) {
  auto inicio = texto.find_first_not_of(brancos);
  if (inicio == std::string::npos) return {};
  return texto.substr(inicio, texto.find_last_not_of(brancos) - inicio + 1);
}

std::string ControlesEmBranco(const std::string& texto) {
  std::string saida;
  saida.reserve(texto.size());
  for (size_t i = 0; i < texto.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(texto[i]);
    const bool c1 = c == 0xC2 && i + 1 < texto.size() && static_cast<unsigned char>(texto[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(texto[i + 1]) <= 0x9F;
    if (c < 0x20 || c == 0x7F || c1) {
      saida.push_back(' ');
      if (c1) ++i;
    } else {
      saida.push_back(texto[i]);
    }
  }
  return saida;
}

}  // namespace zandrino
