#pragma once
#include <compare>
#include <cstdint>
#include <string>

#include "host/json/mapeador.h"
#include "platform/base/numeros.h"

namespace zandrino {

// A decimal number with a fixed count of places, kept as an integer count of
// 10^-Casas units, for the figures of a sale that are not money: quantities,
// unit prices (the fiscal printers take three places: fuel sells at 5,899)
// and tax rates, the CF-e's quantities with their 4 places. Exact like Dinheiro; the one rounding of a product happens
// where the device's rule says (TotalItem).
template <int Casas>
class DecimalFixo {
  static_assert(Casas >= 0 && Casas <= 9);

 public:
  static constexpr int kCasas = Casas;

  constexpr DecimalFixo() = default;
  static constexpr DecimalFixo DeEscalado(int64_t valor) {
    DecimalFixo d;
    d.valor_ = valor;
    return d;
  }
  // The count of 10^-Casas units (1,5 with three places is 1500).
  constexpr int64_t Escalado() const { return valor_; }
  constexpr bool Zero() const { return valor_ == 0; }
  constexpr auto operator<=>(const DecimalFixo&) const = default;

 private:
  int64_t valor_ = 0;
};

// An item's quantity in thousandths (1,5 = 1500), as the fiscal printers
// take it.
using Quantidade = DecimalFixo<3>;
// A unit price in thousandths of a real (10,25 = 10250).
using PrecoUnitario = DecimalFixo<3>;
// A tax rate in hundredths of a percent (18,00 % = 1800; 7,5 % = 750).
using AliquotaPercentual = DecimalFixo<2>;

// On the wire the number is a plain JSON number (1.5, 10.25, 18), read
// exactly from its shortest text and rounded half up past the kept places;
// a text in either the shop's or the wire's format ("1,5", "1.5") is
// accepted too, as for Dinheiro.
template <int Casas>
struct ConversorJson<DecimalFixo<Casas>> {
  static JsonSaida Escrever(DecimalFixo<Casas> valor) { return DoubleDeEscalado(valor.Escalado(), Casas); }
  static void Ler(const JsonEntrada& json, DecimalFixo<Casas>& valor) {
    if (json.is_null()) return;
    std::optional<int64_t> lido;
    if (json.is_string())
      lido = LerEscaladoLivre(json.get_ref<const std::string&>(), Casas);
    else
      lido = EscalarDouble(json_detalhe::LerReal(json), Casas);
    if (!lido) FalharConversao("número com até " + std::to_string(Casas) + " casas decimais dentro da faixa", json);
    valor = DecimalFixo<Casas>::DeEscalado(*lido);
  }
};

}  // namespace zandrino
