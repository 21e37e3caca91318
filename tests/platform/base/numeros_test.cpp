#include "platform/base/numeros.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/base/erro.h"

namespace zandrino {
namespace {

TEST(Numeros, LerEscaladoCasos) {
  struct Caso {
    const char* texto;
    int casas;
    Separador separador;
    Arredondamento regra;
    std::optional<int64_t> esperado;
  };
  const auto V = Separador::Virgula;
  const auto P = Separador::Ponto;
  const auto M = Arredondamento::MeioParaCima;
  const auto T = Arredondamento::Truncar;
  const Caso casos[] = {
      {"12,50", 2, V, M, 1250},
      {"12,5", 2, V, M, 1250},
      {"12", 2, V, M, 1200},
      {",5", 2, V, M, 50},
      {"5,", 2, V, M, 500},
      {"-3,5", 2, V, M, -350},
      {"+3,5", 2, V, M, 350},
      {"0,125", 2, V, M, 13},
      {"-0,125", 2, V, M, -13},
      {"0,129", 2, V, T, 12},
      {"0,1249999", 2, V, M, 12},
      {"1,5", 3, V, M, 1500},
      {"10.25", 2, P, M, 1025},
      {"92233720368547758,07", 2, V, M, std::numeric_limits<int64_t>::max()},
      // malformed
      {"12.50", 2, V, M, std::nullopt},
      {"12,50", 2, P, M, std::nullopt},
      {"", 2, V, M, std::nullopt},
      {"-", 2, V, M, std::nullopt},
      {",", 2, V, M, std::nullopt},
      {"1,2,3", 2, V, M, std::nullopt},
      {" 12", 2, V, M, std::nullopt},
      {"12 ", 2, V, M, std::nullopt},
      {"1e3", 2, P, M, std::nullopt},
      {"1.234,56", 2, V, M, std::nullopt},
      {"--1", 2, V, M, std::nullopt},
      // out of range
      {"92233720368547758,08", 2, V, M, std::nullopt},
      {"99999999999999999999999999", 0, V, M, std::nullopt},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    EXPECT_EQ(LerEscalado(c.texto, c.casas, c.separador, c.regra), c.esperado);
  }
}

TEST(Numeros, LerDinheiroAceitaQualquerSeparadorMasNaoOsDois) {
  EXPECT_EQ(LerDinheiro("12,50"), Dinheiro::DeCentavos(1250));
  EXPECT_EQ(LerDinheiro("12.50"), Dinheiro::DeCentavos(1250));
  EXPECT_EQ(LerDinheiro("7,25"), Dinheiro::DeCentavos(725));
  EXPECT_EQ(LerDinheiro("1.234,56"), std::nullopt);
  EXPECT_EQ(LerDinheiro("abc"), std::nullopt);
}

TEST(Numeros, EscalarDoubleUsaOTextoMaisCurto) {
  // 0.285 and 1.005 are stored just below their decimal text; a person
  // reading the number rounds the text.
  EXPECT_EQ(EscalarDouble(0.285, 2), 29);
  EXPECT_EQ(EscalarDouble(1.005, 2), 101);
  EXPECT_EQ(EscalarDouble(-1.005, 2), -101);
  EXPECT_EQ(EscalarDouble(10.25, 2), 1025);
  EXPECT_EQ(EscalarDouble(0.1 + 0.2, 2), 30);
  EXPECT_EQ(EscalarDouble(1.5, 3), 1500);
  EXPECT_EQ(EscalarDouble(1e-300, 2), 0);
  EXPECT_EQ(EscalarDouble(1e300, 2), std::nullopt);
  EXPECT_EQ(EscalarDouble(std::numeric_limits<double>::quiet_NaN(), 2), std::nullopt);
  EXPECT_EQ(EscalarDouble(std::numeric_limits<double>::infinity(), 2), std::nullopt);
  EXPECT_THROW(DinheiroDeDouble(1e300), EZandrino);
  EXPECT_EQ(DinheiroDeDouble(12.5), Dinheiro::DeCentavos(1250));
}

TEST(Numeros, TotalItemEPercentual) {
  // 1,5 x 10,25 = 15,375: the printers that round give 15,38, the others 15,37.
  EXPECT_EQ(TotalItem(1500, 1025, 2, Arredondamento::MeioParaCima), Dinheiro::DeCentavos(1538));
  EXPECT_EQ(TotalItem(1500, 1025, 2, Arredondamento::Truncar), Dinheiro::DeCentavos(1537));
  EXPECT_EQ(TotalItem(2345, 1999, 3, Arredondamento::Truncar), Dinheiro::DeCentavos(468));  // 4,687655
  EXPECT_EQ(TotalItem(-1000, 150, 2, Arredondamento::MeioParaCima), Dinheiro::DeCentavos(-150));
  EXPECT_EQ(Percentual(Dinheiro::DeCentavos(1538), 1000, Arredondamento::MeioParaCima),
            Dinheiro::DeCentavos(154));  // 10 % of 15,38
  EXPECT_EQ(Percentual(Dinheiro::DeCentavos(1000), 1800, Arredondamento::Truncar), Dinheiro::DeCentavos(180));
}

TEST(Numeros, Formatar) {
  struct Caso {
    int64_t valor;
    int casas;
    Separador separador;
    char milhar;
    const char* esperado;
  };
  const Caso casos[] = {
      {1250, 2, Separador::Virgula, '\0', "12,50"},
      {123456, 2, Separador::Virgula, '.', "1.234,56"},
      {123456789, 2, Separador::Virgula, '.', "1.234.567,89"},
      {12345, 2, Separador::Virgula, '.', "123,45"},
      {5, 2, Separador::Ponto, '\0', "0.05"},
      {-5, 2, Separador::Ponto, '\0', "-0.05"},
      {-123456, 2, Separador::Virgula, '.', "-1.234,56"},
      {1500, 3, Separador::Ponto, '\0', "1.500"},
      {42, 0, Separador::Ponto, '\0', "42"},
      {std::numeric_limits<int64_t>::min(), 2, Separador::Ponto, '\0', "-92233720368547758.08"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.esperado);
    EXPECT_EQ(FormatarEscalado(c.valor, c.casas, c.separador, c.milhar), c.esperado);
  }
  EXPECT_EQ(FormatarDouble(0.285, 2, Separador::Virgula), "0,29");
  EXPECT_EQ(FormatarDouble(18, 2, Separador::Ponto), "18.00");
  EXPECT_EQ(TextoDouble(0.1), "0.1");
  EXPECT_EQ(TextoDouble(12.5), "12.5");
}

TEST(Numeros, LerDoubleEInteiro) {
  EXPECT_EQ(LerDouble("12,5", Separador::Virgula), 12.5);
  EXPECT_EQ(LerDouble("12.5", Separador::Ponto), 12.5);
  EXPECT_EQ(LerDouble("1e3", Separador::Ponto), 1000.0);
  EXPECT_EQ(LerDouble("12.5", Separador::Virgula), std::nullopt);
  EXPECT_EQ(LerDouble("inf", Separador::Ponto), std::nullopt);
  EXPECT_EQ(LerDouble("nan", Separador::Ponto), std::nullopt);
  EXPECT_EQ(LerDouble("1e999", Separador::Ponto), std::nullopt);
  EXPECT_EQ(LerDouble("", Separador::Ponto), std::nullopt);
  EXPECT_EQ(LerInteiro("-12"), -12);
  EXPECT_EQ(LerInteiro("+7"), 7);
  EXPECT_EQ(LerInteiro("0042"), 42);
  EXPECT_EQ(LerInteiro("1.0"), std::nullopt);
  EXPECT_EQ(LerInteiro("++1"), std::nullopt);
  EXPECT_EQ(LerInteiro("99999999999999999999"), std::nullopt);
}

// The whole module under the locale a Brazilian desktop gives the process.
TEST(Numeros, NadaMudaSobOLocaleBrasileiro) {
  const char* anterior = std::setlocale(LC_ALL, nullptr);
  const std::string guardado = anterior ? anterior : "C";
  if (!std::setlocale(LC_ALL, "pt_BR.UTF-8")) {
    if (std::getenv("CI")) FAIL() << "locale pt_BR.UTF-8 ausente (scripts/install-deps.sh o gera)";
    GTEST_SKIP() << "locale pt_BR.UTF-8 ausente";
  }
  EXPECT_EQ(LerDouble("12.5", Separador::Ponto), 12.5);
  EXPECT_EQ(LerDinheiro("12,50"), Dinheiro::DeCentavos(1250));
  EXPECT_EQ(EscalarDouble(10.25, 2), 1025);
  EXPECT_EQ(FormatarDouble(18, 2, Separador::Ponto), "18.00");
  EXPECT_EQ(TextoDouble(0.1), "0.1");
  std::setlocale(LC_ALL, guardado.c_str());
}

}  // namespace
}  // namespace zandrino
