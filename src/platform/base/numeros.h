#pragma once
// The one place where numbers become text and text becomes numbers. Nothing
// here reads the C locale: the settings window runs under the desktop's
// locale (pt_BR writes a decimal comma), and the C library's conversions and
// streams would follow it. Everything goes through std::from_chars and
// std::to_chars, or through exact decimal arithmetic on integers.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zandrino {

// The decimal separator a text uses: the wire formats (JSON, XML, device
// fields) write a dot, the shop's people and some devices a comma.
enum class Separador { Ponto, Virgula };

// What to do with the digits past the last kept decimal place.
enum class Arredondamento {
  MeioParaCima,  // half away from zero: 0,125 -> 0,13 and -0,125 -> -0,13
  Truncar,       // toward zero: 0,129 -> 0,12
};

// An exact amount of money, in cents. Sums never drift, and the one rounding
// of a computed amount (an item total, a percentage) happens where its rule
// says, through TotalItem and Percentual below.
class Dinheiro {
 public:
  constexpr Dinheiro() = default;
  static constexpr Dinheiro DeCentavos(int64_t centavos) {
    Dinheiro d;
    d.centavos_ = centavos;
    return d;
  }
  constexpr int64_t Centavos() const { return centavos_; }
  constexpr bool Zero() const { return centavos_ == 0; }
  // The nearest double, for the few places that hand a number to a peer
  // that only takes doubles (JSON numbers).
  double ParaDouble() const;

  constexpr Dinheiro operator-() const { return DeCentavos(-centavos_); }
  constexpr Dinheiro& operator+=(Dinheiro o) {
    centavos_ += o.centavos_;
    return *this;
  }
  constexpr Dinheiro& operator-=(Dinheiro o) {
    centavos_ -= o.centavos_;
    return *this;
  }
  friend constexpr Dinheiro operator+(Dinheiro a, Dinheiro b) { return a += b; }
  friend constexpr Dinheiro operator-(Dinheiro a, Dinheiro b) { return a -= b; }
  friend constexpr Dinheiro operator*(Dinheiro a, int64_t n) { return DeCentavos(a.centavos_ * n); }
  constexpr auto operator<=>(const Dinheiro&) const = default;

 private:
  int64_t centavos_ = 0;
};

// ---- Reading -------------------------------------------------------------

// A whole number in decimal ("-12", "0042"); none for anything else,
// including blanks, a sign alone and values out of int64_t's range.
std::optional<int64_t> LerInteiro(std::string_view texto);

// A decimal text as an integer count of 10^-casas units, exactly:
// LerEscalado("12,5", 2, Virgula) == 1250. Accepts an optional sign, digits
// and at most one separator of the given kind, with digits on at least one
// side ("5", "5,", ",5"); extra decimal places are rounded or truncated as
// asked. No exponent, no thousands separator, no blanks. None when the text
// is anything else or the value does not fit.
std::optional<int64_t> LerEscalado(std::string_view texto, int casas, Separador separador,
                                   Arredondamento arredondamento = Arredondamento::MeioParaCima);

// The same accepting either separator, for values people type ("12,50" and
// "12.50" are both twelve and a half). A text with both is refused.
std::optional<int64_t> LerEscaladoLivre(std::string_view texto, int casas,
                                        Arredondamento arredondamento = Arredondamento::MeioParaCima);

// Money typed by a person or sent as text: "12,50", "12.50", "12", "-3,5".
std::optional<Dinheiro> LerDinheiro(std::string_view texto);

// A double written with the given separator; also accepts an exponent
// ("1e3") when the separator is a dot. None for non-finite values.
std::optional<double> LerDouble(std::string_view texto, Separador separador);

// ---- Converting ----------------------------------------------------------

// The double as a count of 10^-casas units, rounded on its shortest decimal
// text: 0.285 (stored as 0.28499999...) gives 29 hundredths, as a person
// reading "0.285" expects. None for NaN, infinities and values past int64_t.
std::optional<int64_t> EscalarDouble(double valor, int casas,
                                     Arredondamento arredondamento = Arredondamento::MeioParaCima);

// Money from a double received from a peer (a JSON number): exact for every
// amount with at most 15 significant digits. Raises EZandrino for NaN,
// infinities and amounts past int64_t cents.
Dinheiro DinheiroDeDouble(double valor);

// A scaled integer as the nearest double (1250 at 2 places -> 12.5).
double DoubleDeEscalado(int64_t valor, int casas);

// An item's total: quantity in thousandths times a unit price in
// 10^-casasPreco units, brought to cents by the device's rule (the fiscal
// printers truncate or round, as their setting says).
Dinheiro TotalItem(int64_t quantidadeMilesimos, int64_t precoUnitario, int casasPreco,
                   Arredondamento arredondamento);

// `percentual` hundredths of a percent (1050 = 10,50 %) of an amount, to cents.
Dinheiro Percentual(Dinheiro base, int64_t percentualCentesimos, Arredondamento arredondamento);

// ---- Writing -------------------------------------------------------------

// A scaled integer with exactly `casas` decimal places: (1250, 2, Virgula)
// -> "12,50"; with a thousands mark, (123456, 2, Virgula, '.') -> "1.234,56".
// casas 0 writes no separator.
std::string FormatarEscalado(int64_t valor, int casas, Separador separador, char milhar = '\0');

// Money with two places: "12,50" for people, "12.50" for wire formats.
std::string FormatarDinheiro(Dinheiro valor, Separador separador, char milhar = '\0');

// A double with exactly `casas` places, rounded half away from zero on its
// shortest decimal text. Raises EZandrino for NaN and infinities.
std::string FormatarDouble(double valor, int casas, Separador separador);

// The double's shortest text that reads back to the same value ("0.1",
// "12.5", "1e+300"), always with a dot.
std::string TextoDouble(double valor);

}  // namespace zandrino
