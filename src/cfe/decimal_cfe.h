#pragma once
#include <compare>
#include <cstdint>
#include <string>

#include "host/json/mapeador.h"
#include "platform/base/numeros.h"

namespace zandrino {

// A decimal with a fixed number of places, held exactly as a count of
// 10^-Casas units: the CF-e's quantities (4 places, qCom) and unit prices
// (3 places, vUnCom), and its rates (percent with 2 places: pICMS, and pPIS
// once divided by 100). A JSON number travels as it does for Dinheiro: read
// from its shortest text, extra places rounded half away from zero; a text in
// the shop's or the wire's format ("1,5", "1.5") is read too.
template <int Casas>
struct DecimalFixo {
  static_assert(Casas >= 0 && Casas <= 9);
  int64_t unidades = 0;

  static constexpr DecimalFixo De(int64_t unidades) { return DecimalFixo{unidades}; }
  constexpr bool Zero() const { return unidades == 0; }
  constexpr auto operator<=>(const DecimalFixo&) const = default;
};

template <int Casas>
struct ConversorJson<DecimalFixo<Casas>> {
  static JsonSaida Escrever(DecimalFixo<Casas> valor) { return DoubleDeEscalado(valor.unidades, Casas); }
  static void Ler(const JsonEntrada& json, DecimalFixo<Casas>& valor) {
    if (json.is_null()) return;
    if (json.is_string()) {
      auto lido = LerEscaladoLivre(json.template get_ref<const std::string&>(), Casas);
      if (!lido) FalharConversao("número decimal", json);
      valor.unidades = *lido;
      return;
    }
    auto unidades = EscalarDouble(json_detalhe::LerReal(json), Casas);
    if (!unidades) throw FalhaConversaoJson("esperado número dentro da faixa");
    valor.unidades = *unidades;
  }
};

// A quantity with the 4 places of qCom.
using QuantidadeCFe = DecimalFixo<4>;
// A unit price with the 3 places vUnCom takes at most.
using PrecoCFe = DecimalFixo<3>;
// A percentage with 2 places.
using PercentualCFe = DecimalFixo<2>;

}  // namespace zandrino
