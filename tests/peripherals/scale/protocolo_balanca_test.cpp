// Our scale drivers' framing: model table, decoding, states and answers that
// arrive in pieces.
#include <gtest/gtest.h>

#include <clocale>
#include <random>
#include <string>
#include <vector>

#include "peripherals/scale/modelos_balanca.h"
#include "peripherals/scale/protocolo_balanca.h"
#include "platform/base/erro.h"

namespace zandrino {
namespace {

const std::string STX = "\x02", ETX = "\x03", CR = "\r";

TEST(ModelosBalancaTest, ThirtySevenModelsByIndex) {
  EXPECT_EQ(NomeModeloBalanca(0), "balNenhum");
  EXPECT_EQ(NomeModeloBalanca(3), "balToledo2090");
  EXPECT_EQ(NomeModeloBalanca(16), "balGenerica");
  EXPECT_EQ(NomeModeloBalanca(29), "balToledoTi420");
  EXPECT_EQ(NomeModeloBalanca(36), "balSiciliano");
  EXPECT_EQ(NomeModeloBalanca(37), "");
  EXPECT_EQ(NomeModeloBalanca(-1), "");
  std::vector<int> comDriver;
  for (int i = 0; i < kQuantidadeModelosBalanca; ++i)
    if (ProtocoloDoModelo(i)) comDriver.push_back(i);
  EXPECT_EQ(comDriver, (std::vector<int>{1, 2, 3, 4, 5, 7, 10, 11, 16}));
}

struct Caso {
  const char* nome;
  int modelo;
  std::string resposta;
  EstadoPeso estado;
  double peso;
};

TEST(ProtocoloBalancaTest, Decodes) {
  const std::vector<Caso> casos = {
      {"toledo", 2, STX + "01250" + ETX, EstadoPeso::Estavel, 1.25},
      {"toledo with noise before", 2, "\x06" + STX + "30000" + ETX, EstadoPeso::Estavel, 30},
      {"filizola unstable", 1, STX + "IIIII" + ETX, EstadoPeso::Instavel, 0},
      {"magna negative", 7, STX + "NNNNN" + ETX, EstadoPeso::Negativo, 0},
      {"lider overload", 11, STX + "SSSSS" + ETX, EstadoPeso::Sobrecarga, 0},
      {"toledo 2090 six digits", 3, STX + "012500" + ETX, EstadoPeso::Estavel, 12.5},
      {"toledo 2180", 4, STX + "001250" + ETX, EstadoPeso::Estavel, 1.25},
      {"urano", 5, "  1,250 kg" + CR, EstadoPeso::Estavel, 1.25},
      {"urano pop label", 10, "PESO L:   0,980 kg" + CR, EstadoPeso::Estavel, 0.98},
      {"urano negative", 5, " -0,500 kg" + CR, EstadoPeso::Negativo, 0},
      {"generica point", 16, "1.500" + CR, EstadoPeso::Estavel, 1.5},
      {"generica unstable", 16, "IIIII" + CR, EstadoPeso::Instavel, 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    auto p = ProtocoloDoModelo(c.modelo);
    ASSERT_TRUE(p);
    EXPECT_TRUE(RespostaBalancaCompleta(*p, c.resposta));
    LeituraBalanca l = DecodificarPeso(*p, c.resposta);
    EXPECT_EQ(l.estado, c.estado);
    EXPECT_DOUBLE_EQ(l.peso, c.peso);
  }
}

TEST(ProtocoloBalancaTest, StatesAsNumbers) {
  EXPECT_EQ(PesoInformado({EstadoPeso::Instavel, 0}), -1);
  EXPECT_EQ(PesoInformado({EstadoPeso::Negativo, 0}), -2);
  EXPECT_EQ(PesoInformado({EstadoPeso::Sobrecarga, 0}), -10);
  EXPECT_EQ(PesoInformado({EstadoPeso::Estavel, 2.5}), 2.5);
}

TEST(ProtocoloBalancaTest, MalformedAnswersAreRefusedWithTheBytes) {
  struct Ruim {
    const char* nome;
    int modelo;
    std::string resposta;
  };
  const std::vector<Ruim> casos = {
      {"too few digits", 2, STX + "1250" + ETX},
      {"letter among digits", 2, STX + "01A50" + ETX},
      {"mixed status", 2, STX + "IINNN" + ETX},
      {"no STX", 2, "01250" + ETX},
      {"no digits", 16, "kg" + CR},
      {"lone mark", 16, "12," + CR},
      {"more digits than a double holds", 16, std::string(400, '1') + CR},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    try {
      DecodificarPeso(*ProtocoloDoModelo(c.modelo), c.resposta);
      ADD_FAILURE() << "accepted";
    } catch (const EZandrino& e) {
      EXPECT_EQ(std::string(e.what()).rfind("Resposta inválida da balança: ", 0), 0u) << e.what();
    }
  }
  EXPECT_EQ(BytesLegiveis(STX + "1" + ETX + "\x7f"), "<STX>1<ETX><0x7F>");
}

// The settings window's toolkit sets the desktop's locale for the whole
// process: a comma or a point from the scale reads the same under it.
TEST(ProtocoloBalancaTest, TextWeightsReadTheSameUnderTheDesktopsLocale) {
  const std::string anterior = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "pt_BR.UTF-8")) GTEST_SKIP() << "pt_BR.UTF-8 is not installed";
  EXPECT_DOUBLE_EQ(DecodificarPeso(*ProtocoloDoModelo(5), "  2,345 kg" + CR).peso, 2.345);
  EXPECT_DOUBLE_EQ(DecodificarPeso(*ProtocoloDoModelo(16), "2.345" + CR).peso, 2.345);
  EXPECT_DOUBLE_EQ(DecodificarPeso(*ProtocoloDoModelo(10), "PESO L:   0,985 kg" + CR).peso, 0.985);
  std::setlocale(LC_ALL, anterior.c_str());
}

TEST(ProtocoloBalancaTest, AnswerSplitAtRandomPointsIsCompleteOnlyAtTheEnd) {
  std::mt19937 gerador(11);
  for (int modelo : {2, 3, 10}) {
    auto p = *ProtocoloDoModelo(modelo);
    const std::string inteira = modelo == 10 ? "PESO L:   1,250 kg" + CR : modelo == 3 ? STX + "012500" + ETX : STX + "01250" + ETX;
    for (int i = 0; i < 50; ++i) {
      size_t corte = 1 + gerador() % (inteira.size() - 1);
      EXPECT_FALSE(RespostaBalancaCompleta(p, inteira.substr(0, corte))) << modelo << " cut at " << corte;
      EXPECT_TRUE(RespostaBalancaCompleta(p, inteira.substr(0, corte) + inteira.substr(corte)));
    }
  }
}

}  // namespace
}  // namespace zandrino
