#include "peripherals/scale/protocolo_balanca.h"

#include <cctype>
#include <cstdio>

#include "platform/base/erro.h"
#include "platform/base/numeros.h"

namespace zandrino {
namespace {

constexpr char STX = 0x02, ETX = 0x03, CR = 0x0D;

bool SoDe(const std::string& s, char c) { return !s.empty() && s.find_first_not_of(c) == std::string::npos; }

[[noreturn]] void Invalida(const std::string& resposta) {
  throw EZandrino("Resposta inválida da balança: " + BytesLegiveis(resposta));
}

// A field made only of one status letter.
bool Estado(const std::string& campo, EstadoPeso& estado) {
  auto tem = [&](char c) { return campo.find(std::string(3, c)) != std::string::npos; };
  if (tem('I')) estado = EstadoPeso::Instavel;
  else if (tem('N')) estado = EstadoPeso::Negativo;
  else if (tem('S')) estado = EstadoPeso::Sobrecarga;
  else return false;
  return true;
}

LeituraBalanca DigitosFixos(const ProtocoloBalanca& p, const std::string& resposta) {
  size_t inicio = resposta.find(STX);
  if (inicio == std::string::npos) Invalida(resposta);
  size_t fim = resposta.find(ETX, inicio);
  if (fim == std::string::npos) Invalida(resposta);
  std::string campo = resposta.substr(inicio + 1, fim - inicio - 1);
  LeituraBalanca l;
  if (static_cast<int>(campo.size()) == p.digitos &&
      (SoDe(campo, 'I') || SoDe(campo, 'N') || SoDe(campo, 'S'))) {
    Estado(campo, l.estado);
    return l;
  }
  if (static_cast<int>(campo.size()) != p.digitos) Invalida(resposta);
  long long valor = 0;
  for (char c : campo) {
    if (!std::isdigit(static_cast<unsigned char>(c))) Invalida(resposta);
    valor = valor * 10 + (c - '0');
  }
  double divisor = 1;
  for (int i = 0; i < p.decimais; ++i) divisor *= 10;
  l.peso = static_cast<double>(valor) / divisor;
  return l;
}

LeituraBalanca TextoComPeso(const std::string& resposta) {
  size_t fim = resposta.find_first_of(std::string{CR, ETX});
  std::string linha = resposta.substr(0, fim);
  LeituraBalanca l;
  if (Estado(linha, l.estado)) return l;
  size_t d = linha.find_first_of("0123456789");
  if (d == std::string::npos) Invalida(resposta);
  std::string numero;
  bool marca = false;
  for (size_t i = d; i < linha.size(); ++i) {
    char c = linha[i];
    if (std::isdigit(static_cast<unsigned char>(c))) numero += c;
    else if ((c == ',' || c == '.') && !marca) { numero += '.'; marca = true; }
    else break;
  }
  size_t s = linha.find_last_not_of(' ', d == 0 ? std::string::npos : d - 1);
  bool negativo = d > 0 && s != std::string::npos && linha[s] == '-';
  if (numero.back() == '.') Invalida(resposta);
  // A run of digits past a double's range is refused: no scale weighs that.
  auto valor = LerDouble(numero, Separador::Ponto);
  if (!valor) Invalida(resposta);
  if (negativo && *valor != 0) l.estado = EstadoPeso::Negativo;
  else l.peso = *valor;
  return l;
}

}  // namespace

bool RespostaBalancaCompleta(const ProtocoloBalanca& p, const std::string& recebido) {
  if (p.quadro == QuadroBalanca::DigitosFixos) {
    size_t inicio = recebido.find(STX);
    return inicio != std::string::npos && recebido.find(ETX, inicio) != std::string::npos;
  }
  return recebido.find_first_of(std::string{CR, ETX}) != std::string::npos;
}

LeituraBalanca DecodificarPeso(const ProtocoloBalanca& p, const std::string& resposta) {
  return p.quadro == QuadroBalanca::DigitosFixos ? DigitosFixos(p, resposta) : TextoComPeso(resposta);
}

double PesoInformado(const LeituraBalanca& l) {
  switch (l.estado) {
    case EstadoPeso::Instavel: return kPesoInstavel;
    case EstadoPeso::Negativo: return kPesoNegativo;
    case EstadoPeso::Sobrecarga: return kPesoSobrecarga;
    case EstadoPeso::Estavel: break;
  }
  return l.peso;
}

std::string BytesLegiveis(const std::string& bytes) {
  std::string s;
  for (unsigned char c : bytes) {
    if (c == STX) s += "<STX>";
    else if (c == ETX) s += "<ETX>";
    else if (c == CR) s += "<CR>";
    else if (c < 0x20 || c >= 0x7F) {
      char b[8];
      std::snprintf(b, sizeof b, "<0x%02X>", c);
      s += b;
    } else s += static_cast<char>(c);
  }
  return s;
}

}  // namespace zandrino
