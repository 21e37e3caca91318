#include "platform/ecf/limites_ecf.h"

namespace zandrino::limites_ecf {
namespace {

bool Controle(unsigned char c) { return c < 0x20 || c == 0x7F; }

}  // namespace

std::string TextoDeCampo(const std::string& texto, size_t maximo) {
  std::string saida;
  saida.reserve(texto.size() < maximo * 4 ? texto.size() : maximo * 4);
  size_t caracteres = 0;
  for (size_t i = 0; i < texto.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(texto[i]);
    bool continuacao = (c & 0xC0) == 0x80;
    if (!continuacao) {
      if (caracteres == maximo) break;
      ++caracteres;
    }
    saida += Controle(c) ? ' ' : static_cast<char>(c);
  }
  return saida;
}

std::string TextoDeLinha(const std::string& texto) {
  std::string saida = texto;
  for (char& c : saida)
    if (Controle(static_cast<unsigned char>(c))) c = ' ';
  return saida;
}

}  // namespace zandrino::limites_ecf
