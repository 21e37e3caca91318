#include "host/settings/embaralhador.h"

#include "platform/base/erro.h"

namespace zandrino {
namespace {

// The state moves on with every output byte, so equal characters at
// different places scramble differently.
// In unsigned 32-bit arithmetic: the 16-bit operands would otherwise be
// promoted to int, whose product overflows (undefined behaviour); the low 16
// bits, which are all that is kept, are the same.
uint16_t Avancar(uint16_t estado, uint8_t codigo, const ParametrosEmbaralhador& parametros) {
  const uint32_t soma = static_cast<uint32_t>(estado) + codigo;
  return static_cast<uint16_t>(soma * parametros.multiplicador + parametros.somador);
}

int ValorHex(char digito) {
  if (digito >= '0' && digito <= '9') return digito - '0';
  if (digito >= 'A' && digito <= 'F') return digito - 'A' + 10;
  if (digito >= 'a' && digito <= 'f') return digito - 'a' + 10;
  return -1;
}

uint8_t ParHex(const std::string& hex, size_t posicao) {
  int alto = ValorHex(hex[posicao]);
  int baixo = ValorHex(hex[posicao + 1]);
  if (alto < 0 || baixo < 0) {
    throw EZandrino("'$" + hex.substr(posicao, 2) + "' não é um valor hexadecimal válido");
  }
  return static_cast<uint8_t>(alto * 16 + baixo);
}

}  // namespace

std::string Embaralhar(const std::string& texto, const ParametrosEmbaralhador& parametros) {
  static const char kDigitos[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(texto.size() * 2);
  uint16_t estado = parametros.semente;
  for (unsigned char caractere : texto) {
    auto codigo = static_cast<uint8_t>(caractere ^ (estado >> 8));
    hex += kDigitos[codigo >> 4];
    hex += kDigitos[codigo & 0x0F];
    estado = Avancar(estado, codigo, parametros);
  }
  return hex;
}

std::string Desembaralhar(const std::string& hex, const ParametrosEmbaralhador& parametros) {
  std::string texto;
  texto.reserve(hex.size() / 2);
  uint16_t estado = parametros.semente;
  for (size_t posicao = 0; posicao + 1 < hex.size(); posicao += 2) {
    uint8_t codigo = ParHex(hex, posicao);
    texto += static_cast<char>(codigo ^ (estado >> 8));
    estado = Avancar(estado, codigo, parametros);
  }
  return texto;
}

}  // namespace zandrino
