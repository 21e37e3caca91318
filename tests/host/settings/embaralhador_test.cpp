#include "host/settings/embaralhador.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/base/erro.h"

namespace zandrino {
namespace {

const struct {
  const char* nome;
  ParametrosEmbaralhador parametros;
} kUsos[] = {
    {"proxy", kEmbaralhadorProxy},
    {"bureau", kEmbaralhadorBureau},
    {"registro ECF 1", kEmbaralhadorRegistroECF1},
    {"registro ECF 2", kEmbaralhadorRegistroECF2},
    {"arquivo de dados", kEmbaralhadorArquivoDados},
};

std::string TodosOsBytes() {
  std::string texto;
  for (int i = 0; i < 256; ++i) texto += static_cast<char>(i);
  return texto;
}

TEST(EmbaralhadorTest, RoundTripGivesUpperHexOfTwiceTheLength) {
  const std::string textos[] = {"", "a", "abc", "masterkey", "ação São Paulo", "aaaaaaaa",
                                TodosOsBytes()};
  for (const auto& uso : kUsos) {
    for (const auto& texto : textos) {
      SCOPED_TRACE(std::string(uso.nome) + ": " + std::to_string(texto.size()) + " bytes");
      std::string hex = Embaralhar(texto, uso.parametros);
      EXPECT_EQ(hex.size(), texto.size() * 2);
      EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
      EXPECT_EQ(Desembaralhar(hex, uso.parametros), texto);
    }
  }
}

TEST(EmbaralhadorTest, EveryUseScramblesDifferently) {
  std::set<std::string> saidas;
  for (const auto& uso : kUsos) saidas.insert(Embaralhar("masterkey", uso.parametros));
  EXPECT_EQ(saidas.size(), std::size(kUsos));
  // The state moves on, so a repeated character is not a repeated pair.
  std::string hex = Embaralhar("aaaa", kEmbaralhadorProxy);
  EXPECT_NE(hex.substr(0, 2), hex.substr(2, 2));
}

TEST(EmbaralhadorTest, DecodingAcceptsLowerCaseIgnoresAnOddDigitAndRefusesNonHex) {
  std::string hex = Embaralhar("abc", kEmbaralhadorBureau);
  std::string minusculo;
  for (char c : hex) minusculo += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(Desembaralhar(minusculo, kEmbaralhadorBureau), "abc");
  EXPECT_EQ(Desembaralhar(hex + "F", kEmbaralhadorBureau), "abc");

  for (const std::string errado : {"ZZ", "0G", "12 4", "senha!"}) {
    SCOPED_TRACE(errado);
    EXPECT_THROW(Desembaralhar(errado, kEmbaralhadorBureau), EZandrino);
  }
  try {
    Desembaralhar("12XY", kEmbaralhadorBureau);
    ADD_FAILURE() << "non-hex text was decoded";
  } catch (const EZandrino& erro) {
    EXPECT_STREQ(erro.what(), "'$XY' não é um valor hexadecimal válido");
  }
}

}  // namespace
}  // namespace zandrino
