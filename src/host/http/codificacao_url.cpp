#include "host/http/codificacao_url.h"

#include <cctype>

namespace zandrino {
namespace {

int ValorHex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string CodificaURL(const std::string& texto) {
  static const char* kHex = "0123456789ABCDEF";
  std::string saida;
  saida.reserve(texto.size() * 3);
  for (unsigned char c : texto) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      saida += static_cast<char>(c);
    } else {
      saida += '%';
      saida += kHex[c >> 4];
      saida += kHex[c & 0x0F];
    }
  }
  return saida;
}

std::string DecodificaURL(const std::string& texto) {
  std::string saida;
  saida.reserve(texto.size());
  for (size_t i = 0; i < texto.size(); ++i) {
    char c = texto[i];
    if (c == '%' && i + 2 < texto.size() && ValorHex(texto[i + 1]) >= 0 && ValorHex(texto[i + 2]) >= 0) {
      saida += static_cast<char>(ValorHex(texto[i + 1]) * 16 + ValorHex(texto[i + 2]));
      i += 2;
    } else if (c == '+') {
      saida += ' ';
    } else {
      saida += c;
    }
  }
  return saida;
}

}  // namespace zandrino
