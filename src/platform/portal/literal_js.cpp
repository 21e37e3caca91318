#include "platform/portal/literal_js.h"

#include <cstdio>

namespace zandrino {

std::string LiteralJavaScript(const std::string& valor) {
  std::string saida = "\"";
  saida.reserve(valor.size() + 2);
  for (std::size_t i = 0; i < valor.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(valor[i]);
    switch (c) {
      case '"': saida += "\\\""; continue;
      case '\'': saida += "\\'"; continue;
      case '\\': saida += "\\\\"; continue;
      case '\n': saida += "\\n"; continue;
      case '\r': saida += "\\r"; continue;
      case '\t': saida += "\\t"; continue;
      case '<': saida += "\\x3C"; continue;
      case '>': saida += "\\x3E"; continue;
      default: break;
    }
    // U+2028 and U+2029 (E2 80 A8/A9) end a line in older engines' string literals.
    if (c == 0xE2 && i + 2 < valor.size() && static_cast<unsigned char>(valor[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(valor[i + 2]) == 0xA8 || static_cast<unsigned char>(valor[i + 2]) == 0xA9)) {
      saida += static_cast<unsigned char>(valor[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
      i += 2;
      continue;
    }
    if (c < 0x20 || c == 0x7F) {
      char codigo[8];
      std::snprintf(codigo, sizeof codigo, "\\x%02X", c);
      saida += codigo;
      continue;
    }
    saida += static_cast<char>(c);
  }
  saida += '"';
  return saida;
}

}  // namespace zandrino
