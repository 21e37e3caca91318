// The serial path's text rules: the continuous parser, the on-request answer
// and the system's decimal text.
#include <gtest/gtest.h>

#include <clocale>
#include <random>
#include <string>
#include <vector>

#include "peripherals/scale/leitura_serial.h"
#include "platform/base/erro.h"

namespace zandrino {
namespace {

const std::string STX = "\x02", ETX = "\x03", SOH = "\x01", CR = "\r", LF = "\n";
std::string B(unsigned char c) { return std::string(1, static_cast<char>(c)); }

struct CasoContinuo {
  const char* nome;
  std::string texto;
  int decimal;
  double peso;
};

TEST(PegaPesoBalancaTest, EveryRule) {
  // D + 1 digits follow the comma: with D 2, "01250" reads 1,250.
  const std::vector<CasoContinuo> casos = {
      // Step 2: the whole text is one STX ... ETX frame; D 0 becomes 3.
      {"framed, D empty becomes 3", STX + "001250" + ETX, 0, 0.125},
      {"framed, D kept", STX + "001250" + ETX, 2, 1.25},
      // Rule 1.
      {"}0 six characters", "xx" + STX + "}0 01250" + CR, 2, 1.25},
      {"}8 gives no weight", "xx" + STX + "}8 01250" + CR, 2, 0},
      {"}9 gives no weight", STX + "}9 01250" + CR, 2, 0},
      {"t0 nine characters", "x" + STX + "t0 001250" + CR, 2, 1.25},
      // Rule 2: +ð`0 without and with the parity-marked digits.
      {"+p`0 ten characters", "+" + B(0xF0) + "`0001250  " + CR, 2, 1.25},
      {"+p`0 parity digits", "+" + B(0xF0) + "`00" + B(0xB1) + B(0xB2) + "5" + B(0xB4) + "   " + CR, 2, 1.254},
      // Rule 3: +q`0 starts one character earlier (the backquote is dropped).
      {"+q`0 ten characters", "+q`0001250 " + CR, 2, 1.25},
      {"+q`0 parity digits", "+q`00" + B(0xB7) + B(0xB8) + "50" + CR, 2, 7.85},
      // Rule 4: digits with the parity bit set and the marked point.
      {"STX degree with marked point", STX + B(0xB0) + B(0xB1) + B(0xAE) + B(0xB2) + B(0xB5) + "   ", 1, 1.25},
      // Rule 5 and 6.
      {"3p` twelve characters", STX + "3p`0001.250000" + CR, 5, 1.25},
      {"STX and point", STX + "01.250" + CR, 2, 1.25},
      // Rules 7 and 8.
      {"l8 is the no-weight frame", STX + "l8 0001250" + CR, 2, -1},
      {"l0 seven characters from the fifth", STX + "l0 0001250" + CR, 2, 1.25},
      // Rule 9.
      {"E STX SOH", "01250E" + STX + SOH + "x", 2, 1.25},
      // Rule 10.
      {"CR @ reads zero", "1" + CR + "@123", 2, 0},
      {"CR O reads zero", "1" + CR + "O123", 2, 0},
      // Rules 11 to 14.
      {"CR D up to the next CR", "9" + CR + "D01250" + CR + "77", 2, 1.25},
      {"CR D without a second CR", "9" + CR + "D01250", 2, 0},
      {"D keeps step 1", "x" + CR + LF + "D01250" + CR, 2, 1.25},
      {"CR E up to the next CR", "9" + CR + "E 2,500" + CR, 2, 2.5},
      {"E up to the next CR", "xE 2,500" + CR, 2, 2.5},
      // Rule 15: the line between the first and the second CR.
      {"line of step 1", "KG 1,000" + CR + LF + "PB:   1,250 KG" + CR + LF, 2, 1.25},
      // Rule 16.
      {"ETX STX frames", "12" + ETX + STX + "P+01250" + ETX + STX + "99", 2, 1.25},
      {"ETX STX without a second", "12" + ETX + STX + "P+01250", 2, 0},
      // Rule 17: from four characters after "40 ", cut at the next STX.
      {"40 frame", STX + "40 x01250" + STX + "40 x", 2, 1.25},
      // Rule 18.
      {"48 frame", STX + "48 01250" + STX + "40 9", 2, 0},
      // Rule 19: net, then gross.
      {"net label", "KG PL: 1,250 KG", 2, 1.25},
      {"net zero falls back to gross", "0,000 KG PL: 0,000 kg PB:   2,500 kg", 2, 2.5},
      {"gross label", "pb:   3,000 kg", 2, 3},
      // Rule 20: between the first comma (two on) and the next one.
      {"commas", "x,y12345,99", 2, 12.345},
      {"no comma", "12345", 2, 0},
      // Final step: D larger than the digits puts the comma in front.
      {"comma in front", STX + "12" + ETX, 3, 0.12},
      {"nothing at all", "", 2, 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    EXPECT_DOUBLE_EQ(PegaPesoBalanca(c.texto, '\r', c.decimal), c.peso);
  }
}

TEST(PegaPesoBalancaTest, GarbageNeverThrows) {
  std::mt19937 gerador(7);
  for (int i = 0; i < 2000; ++i) {
    std::string t;
    int tamanho = static_cast<int>(gerador() % 40);
    for (int j = 0; j < tamanho; ++j) t += static_cast<char>("\x01\x02\x03\r\nEDPB:KG,.}0t8l4+q`0123\xb0\xae\xf0"[gerador() % 30]);
    EXPECT_NO_THROW(PegaPesoBalanca(t, '\r', static_cast<int>(gerador() % 5)));
  }
}

TEST(PegaPesoBalancaTest, ANumberTooLargeIsTheConversionError) {
  EXPECT_THROW(PegaPesoBalanca(STX + std::string(400, '9') + ETX, '\r', 0), EZandrino);
}

TEST(TextoPesoSobRequisicaoTest, Answers) {
  struct Caso {
    const char* nome;
    std::string recebido;
    int tipo;
    std::string texto;
  };
  const std::vector<Caso> casos = {
      {"P+ up to ETX", STX + "P+01,234" + ETX, 0, "01,234"},
      {"P+ type 1", "P+01,234" + ETX, 1, "01,234"},
      {"P+ without ETX, type 1", "P+01,234", 1, ""},
      {"unstable, type 1", STX + "IIIII" + ETX, 1, ""},
      {"digits over a thousand", STX + "01250" + ETX, 0, "1,25"},
      {"nothing", "", 2, "0"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    EXPECT_EQ(TextoPesoSobRequisicao(c.recebido, c.tipo), c.texto);
  }
}

TEST(TextoPesoSobRequisicaoTest, TypesZeroAndTwoNeedANumber) {
  for (int tipo : {0, 2}) {
    try {
      TextoPesoSobRequisicao(STX + "IIIII" + ETX, tipo);
      ADD_FAILURE() << "no error for type " << tipo;
    } catch (const EZandrino& e) {
      EXPECT_STREQ(e.what(), "'' is not a valid floating point value");
    }
  }
  EXPECT_THROW(TextoPesoSobRequisicao("P+ab" + ETX, 0), EZandrino);
}

TEST(TextoDecimalTest, GeneralFormWithComma) {
  struct Caso {
    const char* nome;
    double valor;
    const char* texto;
  };
  const std::vector<Caso> casos = {
      {"grams", 1.25, "1,25"},
      {"three places", 0.125, "0,125"},
      {"one place", 12.5, "12,5"},
      {"state value", -1, "-1"},
      {"zero", 0, "0"},
      {"negative zero", -0.0, "0"},
      {"whole with zeros", 1250, "1250"},
      {"sum a hair off", 0.1 + 0.2, "0,3"},
      {"adjust times a hundred", 2.345 * 100, "234,5"},
      {"tenth of a hundredth", 0.0001, "0,0001"},
      {"below the fixed form", 0.00001, "1E-5"},
      {"fifteen digits", 123456789012345.0, "123456789012345"},
      {"past fifteen digits", 1e15, "1E15"},
      {"rounded to fifteen digits", 123456789012345678.0, "1,23456789012346E17"},
      {"rounding carries into a new digit", 999999999999999.9, "1E15"},
      {"shortest text, not the binary value", 0.285, "0,285"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    EXPECT_EQ(TextoDecimal(c.valor), c.texto);
  }
}

TEST(TextoDecimalTest, ExactDigits) {
  EXPECT_EQ(TextoGeral(false, "01250", -3), "1,25");
  EXPECT_EQ(TextoGeral(false, "0000", -3), "0");
  EXPECT_EQ(TextoGeral(true, "5", 0), "-5");
  EXPECT_EQ(TextoGeral(false, "12", 2), "1200");
  EXPECT_EQ(TextoGeral(false, std::string(40, '9'), -3), "1E37");
}

// The settings window's toolkit sets the desktop's locale for the whole
// process; no reading or writing here may follow it.
TEST(LeituraSerialLocaleTest, TheDesktopsLocaleChangesNothing) {
  const std::string anterior = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "pt_BR.UTF-8")) GTEST_SKIP() << "pt_BR.UTF-8 is not installed";
  EXPECT_DOUBLE_EQ(PegaPesoBalanca(STX + "002345" + ETX, '\r', 0), 0.2345);
  EXPECT_DOUBLE_EQ(PegaPesoBalanca("PB:   2,345 KG\r\n", '\r', 2), 2.345);
  EXPECT_DOUBLE_EQ(LerDecimal("2,345"), 2.345);
  EXPECT_DOUBLE_EQ(LerDecimal("2.345"), 2.345);
  EXPECT_EQ(TextoDecimal(2.345), "2,345");
  EXPECT_EQ(TextoPesoSobRequisicao(STX + "P+02,345" + ETX, 0), "02,345");
  EXPECT_EQ(TextoPesoSobRequisicao(STX + "02345" + ETX, 0), "2,345");
  std::setlocale(LC_ALL, anterior.c_str());
}

}  // namespace
}  // namespace zandrino
