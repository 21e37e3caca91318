#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "peripherals/cheque/layout_cheque.h"
#include "platform/base/erro.h"

namespace zandrino {
namespace {

TEST(ValorPorExtensoTest, Amounts) {
  struct Caso {
    double valor;
    const char* texto;
  };
  const std::vector<Caso> casos = {
      {0.01, "um centavo"},
      {1, "um real"},
      {1.01, "um real e um centavo"},
      {15, "quinze reais"},
      {21.5, "vinte e um reais e cinquenta centavos"},
      {100, "cem reais"},
      {101, "cento e um reais"},
      {150.5, "cento e cinquenta reais e cinquenta centavos"},
      {1000, "mil reais"},
      {1100, "mil e cem reais"},
      {1020, "mil e vinte reais"},
      {1234, "mil duzentos e trinta e quatro reais"},
      {2500, "dois mil e quinhentos reais"},
      {1000000, "um milhão de reais"},
      {2000000.02, "dois milhões de reais e dois centavos"},
      {1001001, "um milhão mil e um reais"},
      {1100000, "um milhão e cem mil reais"},
      {1230000, "um milhão duzentos e trinta mil reais"},
      {999999999.99, "novecentos e noventa e nove milhões novecentos e noventa e nove mil novecentos e noventa e "
                     "nove reais e noventa e nove centavos"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.valor);
    EXPECT_EQ(ValorPorExtenso(c.valor), c.texto);
  }
  for (double ruim : {0.0, -1.0, 1e9, 0.001}) EXPECT_THROW(ValorPorExtenso(ruim), EZandrino) << ruim;
}

TEST(TextoChequeComumTest, FieldsInPlace) {
  ImpressaoCheque c{"237", 150.5, TDataHora::DeComponentes(2026, 3, 1), "SÃO PAULO"};
  const std::string t = TextoChequeComum(c);
  const std::string esperado =
      "\n"
      "                                                            #150,50#\n"
      "\n"
      "        (cento e cinquenta reais e cinquenta centavos) *************\n"
      "********************************************************************\n"
      "\n\n\n"
      "                                       SÃO PAULO, 1 de março de 2026\n";
  EXPECT_EQ(t, esperado);
}

}  // namespace
}  // namespace zandrino
