#include "platform/base/numeros.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/base/erro.h"

namespace zandrino {
namespace {

using Largo = __int128;

constexpr int kMaximoCasas = 9;

int64_t PotenciaDez(int casas) {
  if (casas < 0 || casas > 18) throw std::invalid_argument("casas decimais fora de 0..18");
  int64_t p = 1;
  for (int i = 0; i < casas; ++i) p *= 10;
  return p;
}

void ValidarCasas(int casas) {
  if (casas < 0 || casas > kMaximoCasas) throw std::invalid_argument("casas decimais fora de 0..9");
}

bool Digito(char c) { return c >= '0' && c <= '9'; }

// |valor| / divisor as an int64_t with the rule, the sign kept; none when
// the result does not fit.
std::optional<int64_t> Dividir(Largo valor, Largo divisor, Arredondamento arredondamento) {
  const bool negativo = valor < 0;
  Largo modulo = negativo ? -valor : valor;
  Largo quociente = modulo / divisor;
  if (arredondamento == Arredondamento::MeioParaCima && (modulo % divisor) * 2 >= divisor) ++quociente;
  if (quociente > static_cast<Largo>(std::numeric_limits<int64_t>::max())) return std::nullopt;
  return static_cast<int64_t>(negativo ? -quociente : quociente);
}

std::optional<int64_t> LerComSeparador(std::string_view texto, int casas, char separador,
                                       Arredondamento arredondamento) {
  ValidarCasas(casas);
  size_t i = 0;
  bool negativo = false;
  if (i < texto.size() && (texto[i] == '-' || texto[i] == '+')) negativo = texto[i++] == '-';
  Largo valor = 0;
  const Largo limite = static_cast<Largo>(std::numeric_limits<int64_t>::max());
  bool algumDigito = false;
  for (; i < texto.size() && Digito(texto[i]); ++i) {
    valor = valor * 10 + (texto[i] - '0');
    algumDigito = true;
    if (valor > limite) return std::nullopt;
  }
  int lidas = 0;
  bool arredondaParaCima = false;
  if (i < texto.size() && texto[i] == separador) {
    for (++i; i < texto.size() && Digito(texto[i]); ++i) {
      algumDigito = true;
      if (lidas < casas) {
        valor = valor * 10 + (texto[i] - '0');
        ++lidas;
      } else if (lidas == casas) {
        arredondaParaCima = arredondamento == Arredondamento::MeioParaCima && texto[i] >= '5';
        ++lidas;  // later digits never change a half-up decision on the first dropped one
      }
    }
  }
  if (i != texto.size() || !algumDigito) return std::nullopt;
  for (; lidas < casas; ++lidas) valor *= 10;
  if (arredondaParaCima) ++valor;
  if (valor > limite) return std::nullopt;
  return static_cast<int64_t>(negativo ? -valor : valor);
}

}  // namespace

double Dinheiro::ParaDouble() const { return DoubleDeEscalado(centavos_, 2); }

std::optional<int64_t> LerInteiro(std::string_view texto) {
  if (!texto.empty() && texto[0] == '+') texto.remove_prefix(1);
  if (texto.empty() || texto[0] == '+') return std::nullopt;
  int64_t valor = 0;
  auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
  if (erro != std::errc() || fim != texto.data() + texto.size()) return std::nullopt;
  return valor;
}

std::optional<int64_t> LerEscalado(std::string_view texto, int casas, Separador separador,
                                   Arredondamento arredondamento) {
  return LerComSeparador(texto, casas, separador == Separador::Virgula ? ',' : '.', arredondamento);
}

std::optional<int64_t> LerEscaladoLivre(std::string_view texto, int casas, Arredondamento arredondamento) {
  const bool virgula = texto.find(',') != std::string_view::npos;
  const bool ponto = texto.find('.') != std::string_view::npos;
  if (virgula && ponto) return std::nullopt;
  return LerComSeparador(texto, casas, virgula ? ',' : '.', arredondamento);
}

std::optional<Dinheiro> LerDinheiro(std::string_view texto) {
  auto centavos = LerEscaladoLivre(texto, 2);
  if (!centavos) return std::nullopt;
  return Dinheiro::DeCentavos(*centavos);
}

std::optional<double> LerDouble(std::string_view texto, Separador separador) {
  std::string normal(texto);
  if (separador == Separador::Virgula) {
    for (char& c : normal) {
      if (c == '.' || c == 'e' || c == 'E') return std::nullopt;
      if (c == ',') c = '.';
    }
  }
  if (!normal.empty() && normal[0] == '+') normal.erase(0, 1);
  if (normal.empty() || normal[0] == '+') return std::nullopt;
  // from_chars also takes "inf", "nan" and hex digits after "0x" is not a
  // prefix it knows; only plain decimal texts get through the check below.
  for (char c : normal)
    if (!Digito(c) && c != '.' && c != '-' && c != 'e' && c != 'E' && c != '+') return std::nullopt;
  double valor = 0;
  auto [fim, erro] = std::from_chars(normal.data(), normal.data() + normal.size(), valor);
  if (erro != std::errc() || fim != normal.data() + normal.size() || !std::isfinite(valor)) return std::nullopt;
  return valor;
}

std::optional<int64_t> EscalarDouble(double valor, int casas, Arredondamento arredondamento) {
  if (!std::isfinite(valor)) return std::nullopt;
  // Shortest fixed text: at most 309 integer digits, or "0." and 324 places.
  std::array<char, 400> texto{};
  auto [fim, erro] = std::to_chars(texto.data(), texto.data() + texto.size(), valor, std::chars_format::fixed);
  if (erro != std::errc()) return std::nullopt;
  return LerComSeparador(std::string_view(texto.data(), fim - texto.data()), casas, '.', arredondamento);
}

Dinheiro DinheiroDeDouble(double valor) {
  auto centavos = EscalarDouble(valor, 2);
  if (!centavos) throw EZandrino("Valor fora da faixa: " + TextoDouble(valor));
  return Dinheiro::DeCentavos(*centavos);
}

double DoubleDeEscalado(int64_t valor, int casas) {
  // Both operands are exact up to 2^53, and one IEEE division then gives the
  // double nearest to the decimal value.
  return static_cast<double>(valor) / static_cast<double>(PotenciaDez(casas));
}

Dinheiro TotalItem(int64_t quantidadeMilesimos, int64_t precoUnitario, int casasPreco,
                   Arredondamento arredondamento) {
  ValidarCasas(casasPreco);
  const Largo produto = static_cast<Largo>(quantidadeMilesimos) * precoUnitario;
  auto centavos = Dividir(produto, PotenciaDez(3 + casasPreco - 2), arredondamento);
  if (!centavos) throw EZandrino("Total do item fora da faixa");
  return Dinheiro::DeCentavos(*centavos);
}

Dinheiro Percentual(Dinheiro base, int64_t percentualCentesimos, Arredondamento arredondamento) {
  const Largo produto = static_cast<Largo>(base.Centavos()) * percentualCentesimos;
  auto centavos = Dividir(produto, 10000, arredondamento);
  if (!centavos) throw EZandrino("Valor fora da faixa");
  return Dinheiro::DeCentavos(*centavos);
}

std::string FormatarEscalado(int64_t valor, int casas, Separador separador, char milhar) {
  ValidarCasas(casas);
  const bool negativo = valor < 0;
  // Through unsigned arithmetic, so INT64_MIN has a magnitude too.
  uint64_t modulo = negativo ? 0 - static_cast<uint64_t>(valor) : static_cast<uint64_t>(valor);
  std::string digitos = std::to_string(modulo);
  if (static_cast<int>(digitos.size()) <= casas) digitos.insert(0, casas + 1 - digitos.size(), '0');
  std::string inteira = digitos.substr(0, digitos.size() - casas);
  if (milhar != '\0') {
    for (int pos = static_cast<int>(inteira.size()) - 3; pos > 0; pos -= 3) inteira.insert(pos, 1, milhar);
  }
  std::string texto = negativo ? "-" + inteira : inteira;
  if (casas > 0) {
    texto += separador == Separador::Virgula ? ',' : '.';
    texto += digitos.substr(digitos.size() - casas);
  }
  return texto;
}

std::string FormatarDinheiro(Dinheiro valor, Separador separador, char milhar) {
  return FormatarEscalado(valor.Centavos(), 2, separador, milhar);
}

std::string FormatarDouble(double valor, int casas, Separador separador) {
  auto escalado = EscalarDouble(valor, casas);
  if (!escalado) throw EZandrino("Número fora da faixa: " + TextoDouble(valor));
  return FormatarEscalado(*escalado, casas, separador);
}

std::string TextoDouble(double valor) {
  std::array<char, 32> texto{};
  auto [fim, erro] = std::to_chars(texto.data(), texto.data() + texto.size(), valor);
  if (erro != std::errc()) return "?";
  return std::string(texto.data(), fim);
}

}  // namespace zandrino
