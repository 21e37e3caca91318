#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <ctime>

#include "fiscal_printer/cupom_class.h"
#include "fiscal_printer/resultado_impressora.h"

namespace zandrino {
namespace {

using nlohmann::json;

TEST(ModelosCupom, ChavesEmQualquerCaixaPreenchemOMesmoCampo) {
  for (const char* corpo : {R"({"codVenda":7,"cNPJ":"1","itens":[{"iCMS":"FF","quantidade":2}]})",
                            R"({"CODVENDA":7,"CNPJ":"1","ITENS":[{"ICMS":"FF","QUANTIDADE":2}]})",
                            R"({"codvenda":7,"cnpj":"1","Itens":[{"icms":"FF","Quantidade":2}]})"}) {
    SCOPED_TRACE(corpo);
    auto cupom = DeJson<TCupom>(corpo);
    EXPECT_EQ(cupom.FCodVenda, 7);
    EXPECT_EQ(cupom.FCNPJ, "1");
    ASSERT_EQ(cupom.FItens.size(), 1u);
    EXPECT_EQ(cupom.FItens[0].FICMS, "FF");
    EXPECT_EQ(cupom.FItens[0].FQuantidade, Quantidade::DeEscalado(2000));
  }
  EXPECT_THROW(DeJson<TCupom>("[1,2]"), EZandrino);
  EXPECT_THROW(DeJson<TCupom>("nao e json"), EZandrino);
}

// Quantities and prices keep three places, amounts their cents, exactly as
// sent, and travel back as the same JSON numbers.
TEST(ModelosCupom, ValoresDoCupomSaoExatos) {
  struct Caso {
    const char* nome;
    const char* item;  // the item's JSON
    int64_t quantidade, preco, desconto;  // thousandths, thousandths, cents
  };
  const Caso casos[] = {
      {"fractional", R"({"quantidade":1.5,"valor":10.25,"desconto":0.38})", 1500, 10250, 38},
      {"three places", R"({"quantidade":0.333,"valor":5.899,"desconto":0})", 333, 5899, 0},
      {"binary neighbours", R"({"quantidade":0.1,"valor":0.285,"desconto":0.29})", 100, 285, 29},
      {"texts in the shop's format", R"({"quantidade":"1,5","valor":"10,25","desconto":"0,38"})", 1500, 10250, 38},
      {"past the kept places", R"({"quantidade":1.0005,"valor":2.0004,"desconto":0.005})", 1001, 2000, 1},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    auto cupom = DeJson<TCupom>(std::string(R"({"valorDescAcresc":-1.11,"valorTroco":0.89,"itens":[)") + caso.item +
                                "]}");
    ASSERT_EQ(cupom.FItens.size(), 1u);
    EXPECT_EQ(cupom.FItens[0].FQuantidade.Escalado(), caso.quantidade);
    EXPECT_EQ(cupom.FItens[0].FValor.Escalado(), caso.preco);
    EXPECT_EQ(cupom.FItens[0].FDesconto.Centavos(), caso.desconto);
    EXPECT_EQ(cupom.FValorDescAcresc.Centavos(), -111);
    EXPECT_EQ(cupom.FValorTroco.Centavos(), 89);
  }
  auto cupom = DeJson<TCupom>(R"({"itens":[{"quantidade":1.5,"valor":10.25,"desconto":0.38}]})");
  json j = json::parse(ParaTextoJson(cupom));
  EXPECT_EQ(j["itens"][0]["quantidade"], 1.5);
  EXPECT_EQ(j["itens"][0]["valor"], 10.25);
  EXPECT_EQ(j["itens"][0]["desconto"], 0.38);
  for (const char* ruim : {R"({"itens":[{"quantidade":"um"}]})", R"({"itens":[{"valor":1e300}]})",
                           R"({"itens":[{"quantidade":"1.234,5"}]})"}) {
    SCOPED_TRACE(ruim);
    EXPECT_THROW(DeJson<TCupom>(ruim), EZandrino);
  }
}

TEST(ModelosCupom, RetornoVazioTemListasVaziasEChavesNaOrdem) {
  TCupomRetorno retorno;
  retorno.FCodVenda = 3;
  retorno.FDtHora = TDataHora::DeComponentes(2024, 1, 15, 10, 20, 30);
  json j = json::parse(ParaTextoJson(retorno));
  // nlohmann::json sorts its keys: the order is checked on the text below.
  EXPECT_EQ(j["itens"], json::array());
  EXPECT_EQ(j["tEF"], json::array());
  EXPECT_EQ(j["dtHora"], "2024-01-15T10:20:30.000Z");
  std::string texto = ParaTextoJson(retorno);
  EXPECT_LT(texto.find("\"codVenda\""), texto.find("\"nrCupom\""));
  EXPECT_LT(texto.find("\"empresa\""), texto.find("\"tEF\""));
}

TEST(ModelosCupom, ResultadoDaImpressoraComDataLocal) {
  // In the shop's zone the device clock travels with its offset, unlike the
  // coupon records' wall-clock "Z".
  std::string zonaAntes = getenv("TZ") ? getenv("TZ") : "";
  setenv("TZ", "BRT3", 1);
  tzset();
  TResultImpressora<TDataHoraLocal> r;
  r.FValor = TDataHoraLocal(TDataHora::DeComponentes(2024, 1, 15, 10, 20, 30));
  std::string texto = r.RetornaJson();
  if (zonaAntes.empty())
    unsetenv("TZ");
  else
    setenv("TZ", zonaAntes.c_str(), 1);
  tzset();
  EXPECT_EQ(texto, R"({"status":0,"valor":"2024-01-15T10:20:30.000-03:00"})");
  TResultImpressora<std::vector<std::string>> lista;
  lista.FStatus = stiInativo;
  EXPECT_EQ(lista.RetornaJson(), R"({"status":9,"valor":[]})");
}

TEST(ModelosCupom, RetornaIndex) {
  TDadosReducaoZ z;
  EXPECT_EQ(TDadosReducaoZ::RetornaIndex(z.FImpostos, "F1"), -1);
  z.AddImposto("F1", "a", "1");
  z.AddImposto("01T1800", "b", "2");
  z.AddImposto("F1", "c", "3");
  EXPECT_EQ(TDadosReducaoZ::RetornaIndex(z.FImpostos, "F1"), 0);
  EXPECT_EQ(TDadosReducaoZ::RetornaIndex(z.FImpostos, "01T1800"), 1);
  EXPECT_EQ(TDadosReducaoZ::RetornaIndex(z.FImpostos, "f1"), -1);  // exact comparison
}

TEST(ModelosCupom, BaixaENaoFiscalComChavesMinusculas) {
  auto baixa = DeJson<TDadosBaixa>(R"({"valPago":12.5,"lista":["RECIBO","GERENCIAL"],"descMoeda":"DINHEIRO"})");
  EXPECT_EQ(baixa.FvalPago, Dinheiro::DeCentavos(1250));
  EXPECT_EQ(baixa.Flista.size(), 2u);
  EXPECT_EQ(baixa.FdescMoeda, "DINHEIRO");
  std::string texto = ParaTextoJson(TNaoFiscal{});
  EXPECT_NE(texto.find("\"nrCartaoPresente\""), std::string::npos);
  EXPECT_NE(texto.find("\"formaPagamento\":[]"), std::string::npos);
}

}  // namespace
}  // namespace zandrino
