#include "host/integration/texto.h"

#include <openssl/evp.h>

#include <cstdint>

namespace zandrino {
namespace {

// Decodes one UTF-8 sequence at `i`; an invalid byte yields U+FFFD and moves
// one byte on, so broken input is dropped rather than misread.
char32_t ProximoCaractere(const std::string& texto, size_t& i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(texto[k]); };
  unsigned char c = byte(i);
  int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
  if (extra < 0 || i + extra >= texto.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t valor = extra == 0 ? c : c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    valor = (valor << 6) | (byte(i + k) & 0x3F);
  }
  i += extra + 1;
  return valor;
}

void AnexarUtf8(std::string& saida, char32_t c) {
  if (c < 0x80) {
    saida += static_cast<char>(c);
  } else if (c < 0x800) {
    saida += static_cast<char>(0xC0 | (c >> 6));
    saida += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    saida += static_cast<char>(0xE0 | (c >> 12));
    saida += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    saida += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    saida += static_cast<char>(0xF0 | (c >> 18));
    saida += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    saida += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    saida += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool Permitido(char32_t c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  static const std::u32string outros = U" áàãéêíõóúüç$,.;:/?!\\-()";
  return outros.find(c) != std::u32string::npos;
}

constexpr char kAlfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

std::string LimpaTexto(const std::string& texto) {
  std::string limpo;
  for (size_t i = 0; i < texto.size();) {
    char32_t c = ProximoCaractere(texto, i);
    if (c == U'º')
      limpo += '.';
    else if (c == U'ª')
      limpo += 'a';
    else if (c == U'&')
      limpo += 'E';
    else if (Permitido(c))
      AnexarUtf8(limpo, c);
  }
  std::string compacto;
  for (char c : limpo)
    if (!(c == ' ' && !compacto.empty() && compacto.back() == ' ')) compacto += c;
  size_t inicio = compacto.find_first_not_of(' ');
  if (inicio == std::string::npos) return {};
  return compacto.substr(inicio, compacto.find_last_not_of(' ') - inicio + 1);
}

bool NaLista(const std::string& texto, const std::vector<std::string>& lista) {
  auto iguais = [](const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      char x = a[i] >= 'a' && a[i] <= 'z' ? a[i] - 32 : a[i];
      char y = b[i] >= 'a' && b[i] <= 'z' ? b[i] - 32 : b[i];
      if (x != y) return false;
    }
    return true;
  };
  for (const auto& item : lista)
    if (iguais(texto, item)) return true;
  return false;
}

std::string HashMD5(const std::string& texto) {
  unsigned char resumo[EVP_MAX_MD_SIZE];
  unsigned int tamanho = 0;
  EVP_Digest(texto.data(), texto.size(), resumo, &tamanho, EVP_md5(), nullptr);
  static const char hex[] = "0123456789abcdef";
  std::string saida;
  for (unsigned int i = 0; i < tamanho; ++i) {
    saida += hex[resumo[i] >> 4];
    saida += hex[resumo[i] & 0x0F];
  }
  return saida;
}

std::string Base64(const std::string& texto) {
  std::string saida;
  saida.reserve((texto.size() + 2) / 3 * 4);
  size_t i = 0;
  auto b = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(texto[k])); };
  for (; i + 3 <= texto.size(); i += 3) {
    uint32_t v = (b(i) << 16) | (b(i + 1) << 8) | b(i + 2);
    for (int s = 18; s >= 0; s -= 6) saida += kAlfabeto[(v >> s) & 0x3F];
  }
  size_t resto = texto.size() - i;
  if (resto == 1) {
    uint32_t v = b(i) << 16;
    saida += kAlfabeto[(v >> 18) & 0x3F];
    saida += kAlfabeto[(v >> 12) & 0x3F];
    saida += "==";
  } else if (resto == 2) {
    uint32_t v = (b(i) << 16) | (b(i + 1) << 8);
    saida += kAlfabeto[(v >> 18) & 0x3F];
    saida += kAlfabeto[(v >> 12) & 0x3F];
    saida += kAlfabeto[(v >> 6) & 0x3F];
    saida += '=';
  }
  return saida;
}

std::string DecodificaBase64(const std::string& texto) {
  int valores[256];
  for (int& v : valores) v = -1;
  for (int k = 0; k < 64; ++k) valores[static_cast<unsigned char>(kAlfabeto[k])] = k;
  std::string saida;
  uint32_t acumulado = 0;
  int bits = 0;
  for (unsigned char c : texto) {
    if (c == '=') break;
    int v = valores[c];
    if (v < 0) continue;
    acumulado = (acumulado << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      saida += static_cast<char>((acumulado >> bits) & 0xFF);
    }
  }
  return saida;
}

}  // namespace zandrino
