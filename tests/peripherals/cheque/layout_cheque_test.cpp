/*
 * Checks the amount in words and the text block printed on an ordinary cheque, which places those
 * words among figures, city and date. Amounts enter as whole centavos, so no rounding takes part.
 * The layout is compared as one exact string, blanks and empty lines included, because position on
 * the paper is part of the result. The last test changes the locale of the whole process and puts
 * it back before checking.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <string>
#include <vector>

#include "peripherals/cheque/layout_cheque.h"
#include "platform/base/erro.h"

namespace zandrino {
namespace {

TEST(ValorPorExtensoTest, Amounts) {
  struct Caso {
    int64_t centavos;
    const char* texto;
  };
  // The cases fix where "e" goes: before a last group that is below one hundred or a round hundred
  // (1.100 is "mil e cem"), but not before 234 in 1.234. Whole millions take "de reais"; 1.100.000
  // does not.
  const std::vector<Caso> casos = {
      {1, "um centavo"},
      {100, "um real"},
      {101, "um real e um centavo"},
      {1500, "quinze reais"},
      {2150, "vinte e um reais e cinquenta centavos"},
      {10000, "cem reais"},
      {10100, "cento e um reais"},
      {15050, "cento e cinquenta reais e cinquenta centavos"},
      {100000, "mil reais"},
      {110000, "mil e cem reais"},
      {102000, "mil e vinte reais"},
      {123400, "mil duzentos e trinta e quatro reais"},
      {123456, "mil duzentos e trinta e quatro reais e cinquenta e seis centavos"},
      {250000, "dois mil e quinhentos reais"},
      {100000000, "um milhão de reais"},
      {200000002, "dois milhões de reais e dois centavos"},
      {100100100, "um milhão mil e um reais"},
      {110000000, "um milhão e cem mil reais"},
      {123000000, "um milhão duzentos e trinta mil reais"},
      {99999999999, "novecentos e noventa e nove milhões novecentos e noventa e nove mil novecentos e noventa e "
                     "nove reais e noventa e nove centavos"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.centavos);
    EXPECT_EQ(ValorPorExtenso(Dinheiro::DeCentavos(c.centavos)), c.texto);
  }
  // The accepted range runs from 1 to 99999999999 centavos. Zero, negatives and one thousand
  // million reais throw instead of giving a wrong text.
  for (int64_t ruim : {int64_t{0}, int64_t{-100}, int64_t{100000000000}, int64_t{-1}})
    EXPECT_THROW(ValorPorExtenso(Dinheiro::DeCentavos(ruim)), EZandrino) << ruim;
}

TEST(TextoChequeComumTest, FieldsInPlace) {
  ImpressaoCheque c{"237", Dinheiro::DeCentavos(15050), TDataHora::DeComponentes(2026, 3, 1), "SÃO PAULO"};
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

// The figures keep the cents whatever the process locale (the settings
// window's toolkit sets the desktop's, pt_BR, for the whole process).
TEST(TextoChequeComumTest, FiguresAndWordsWithCentsUnderTheDesktopsLocale) {
  // Copied into a string because a later setlocale may overwrite the storage the returned pointer
  // refers to.
  const std::string anterior = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "pt_BR.UTF-8")) GTEST_SKIP() << "pt_BR.UTF-8 is not installed";
  ImpressaoCheque c{"237", Dinheiro::DeCentavos(123456), TDataHora::DeComponentes(2026, 3, 1), "X"};
  const std::string t = TextoChequeComum(c);
  // Restored before the checks, as the locale is shared with the tests that run after this one.
  std::setlocale(LC_ALL, anterior.c_str());
  EXPECT_NE(t.find("#1234,56#\n"), std::string::npos) << t;
  // The words run over the two lines.
  EXPECT_NE(t.find("(mil duzentos e trinta e quatro reais e cinquenta e seis ***"), std::string::npos) << t;
  // The first line holds 60 characters of words and filling. The opening part takes 56, a blank
  // and three asterisks complete it, and "centavos)" no longer fits, so it moves down whole.
  EXPECT_NE(t.find("\ncentavos) ***"), std::string::npos) << t;
}

}  // namespace
}  // namespace zandrino
