// The label printer's job, byte for byte against captured jobs.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "peripherals/labels/trabalho_etiqueta.h"

namespace zandrino {
namespace {

std::string Ler(const std::string& nome) {
  std::ifstream f(std::string(DADOS_ETIQUETA) + "/" + nome, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

TControleEtiquetaComposicao Pedido() {
  TControleEtiquetaComposicao p;
  DeJson(Ler("pedido.json"), p);
  return p;
}

const DadosConfeccao kConfeccao{"12.345.678/0001-90", "BLUMENAU - SC"};

// Two sizes (P, P, M), the second label without a bar code, an empty first
// note, a blank second care symbol and accented text in Windows-1252.
TEST(TrabalhoEtiquetaTest, TwoSizesAsTheCapturedJob) {
  EXPECT_EQ(ParaWindows1252(MontarTrabalhoEtiquetas(Pedido(), Reimpressao::Nao, kConfeccao)),
            Ler("trabalho_tamanhos.pcl"));
}

TEST(TrabalhoEtiquetaTest, ReprintCarriesTheFormatOnEveryLabel) {
  EXPECT_EQ(ParaWindows1252(MontarTrabalhoEtiquetas(Pedido(), Reimpressao::Sim, kConfeccao)),
            Ler("trabalho_reimpressao.pcl"));
}

TEST(TrabalhoEtiquetaTest, ElementsWithoutPositionAndTheEndOfTheList) {
  TControleEtiquetaComposicao p = Pedido();
  p.FEtiquetas.resize(1);
  p.FEtiquetas[0]->FComposicoes.assign(12, "LINHA");
  p.FComposicoes.Fsimbologia = {"A", "B", "C"};
  p.FComposicoes.Fobs.assign(9, "NOTA");
  p.FEtiquetas.push_back(std::nullopt);  // a null element ends the labels
  p.FEtiquetas.push_back(p.FEtiquetas[0]);
  std::string job = MontarTrabalhoEtiquetas(p, Reimpressao::Nao, kConfeccao);
  auto conta = [&](const std::string& s) {
    size_t n = 0;
    for (size_t i = job.find(s); i != std::string::npos; i = job.find(s, i + 1)) ++n;
    return n;
  };
  EXPECT_EQ(conta("~FA20~FD2~FR1~FW0093~FP"), 10u);
  EXPECT_EQ(conta("~DLINHA\r\n"), 10u);
  EXPECT_EQ(conta("~FS05~FD2~FR1~FW0083~FP"), 2u);
  EXPECT_EQ(conta("~DC\r\n"), 0u);
  EXPECT_EQ(conta("~FA36~FD2~FR1~FW0090~FP"), 8u);
  EXPECT_EQ(conta("~DNOTA\r\n"), 8u);
  EXPECT_EQ(conta("~DVESMARA INDUSTRIA\r\n"), 1u);
}

TEST(TrabalhoEtiquetaTest, NoSymbolGivesAnEmptyDataLineAndAnEmptyFirstSizeSendsNoFormat) {
  TControleEtiquetaComposicao p = Pedido();
  p.FEtiquetas.resize(1);
  p.FEtiquetas[0]->Ftamanho = "";
  p.FComposicoes.Fsimbologia.clear();
  std::string job = MontarTrabalhoEtiquetas(p, Reimpressao::Nao, kConfeccao);
  EXPECT_EQ(job.find("~XP4300"), std::string::npos);
  EXPECT_EQ(job.find("~FP0703"), std::string::npos);
  EXPECT_NE(job.find("~D000451201\r\n~D100% ALGODÃO\r\n~DFORRO: 100% POLIÉSTER\r\n~D\r\n~DLAVAR"), std::string::npos);
}

TEST(TrabalhoEtiquetaTest, Windows1252) {
  EXPECT_EQ(ParaWindows1252("AÇÃO €"), "A\xC7\xC3O \x80");
  EXPECT_EQ(ParaWindows1252("日"), "?");
  EXPECT_EQ(ParaWindows1252("\xC3"), "?");
}

}  // namespace
}  // namespace zandrino
