// The one helper each for trimming, line splitting, local numbers and date
// stamps that the rest of the service uses.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "platform/base/data_local.h"
#include "platform/base/texto.h"

namespace zandrino {
namespace {

TEST(Texto, AparaEDivideLinhas) {
  EXPECT_EQ(Aparar(" \t\r\n a b \r\n"), "a b");
  EXPECT_EQ(Aparar(" \t "), "");
  EXPECT_EQ(Aparar("\r\n x \r", " \t"), "\r\n x \r");
  EXPECT_EQ(Aparar("  x\t", " \t"), "x");
  EXPECT_EQ(DividirLinhas("a\r\nb\nc"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(DividirLinhas("a\n\nb\n"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_TRUE(DividirLinhas("").empty());
  EXPECT_EQ(InteiroOu("12", 7), 12);
  EXPECT_EQ(InteiroOu("12x", 7), 7);
}

TEST(Texto, ControlesViramBrancosUmPorCaractere) {
  struct Caso {
    const char* nome;
    std::string entrada, saida;
  };
  const Caso casos[] = {
      {"CR LF and tab", "a\r\nb\tc", "a  b c"},
      {"DEL and NUL", std::string("a\x7f" "b\0c", 5), "a b c"},
      {"C1 in UTF-8 (NEL)", "a\xc2\x85" "b", "a b"},
      {"printable UTF-8 kept", "ação ©", "ação ©"},
      {"lone lead byte at the end", "a\xc2", "a\xc2"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    EXPECT_EQ(ControlesEmBranco(caso.entrada), caso.saida);
  }
}

TEST(DataLocal, FormataUmInstanteNaHoraLocal) {
  auto instante = std::chrono::system_clock::from_time_t(0) + std::chrono::hours(24 * 365);
  std::time_t t = std::chrono::system_clock::to_time_t(instante);
  std::tm local{};
  localtime_r(&t, &local);
  char esperado[32];
  std::strftime(esperado, sizeof esperado, "%d%m%Y_%H%M%S", &local);
  EXPECT_EQ(FormatarDataHora(instante, "%d%m%Y_%H%M%S"), esperado);
  EXPECT_EQ(AgoraFormatado("%Y").size(), 4u);
  EXPECT_EQ(ComBarra("a"), "a/");
  EXPECT_EQ(ComBarra(""), "");
}

}  // namespace
}  // namespace zandrino
