// What the fiscal printer and the TEF manager cannot take is refused with a
// clear answer, and a device failure is never answered as a success.
#include <algorithm>
#include <fstream>
#include <regex>

#include "host/http/codificacao_url.h"
#include "fixture_cupom.h"

namespace zandrino::teste {
namespace {

using LimitesDispositivoTest = FixtureCupom;

// The amount after `rotulo` on the last line of the tape that has it.
std::string ValorNaFita(const std::string& fita, const std::string& rotulo) {
  auto pos = fita.rfind(rotulo);
  if (pos == std::string::npos) return "";
  auto fim = fita.find('\n', pos);
  std::string linha = fita.substr(pos + rotulo.size(), fim - pos - rotulo.size());
  return std::regex_replace(linha, std::regex("^ +"), "");
}

TEST_F(LimitesDispositivoTest, SaleBeyondThePrintersCapacityIsRefusedAndTotalsStay) {
  Iniciar();
  ASSERT_EQ(Venda(Cupom(901, {Pagamento("DINHEIRO", 15)}))["erroCupom"], false);
  ASSERT_EQ(Post("/cupom/leiturax")->status, 200);
  const std::string brutaAntes = ValorNaFita(Fita(), "VENDA BRUTA DIARIA:");
  const std::string gtAntes = ValorNaFita(Fita(), "TOTALIZADOR GERAL:");
  ASSERT_EQ(brutaAntes, "15,00");

  nlohmann::json cupom = Cupom(902, {Pagamento("DINHEIRO", 99000000000000000.0)});
  cupom["itens"] = nlohmann::json::array();
  for (int i = 1; i <= 11; ++i)
    cupom["itens"].push_back({{"codITVenda", i}, {"codigo", "X"}, {"descricao", "OURO"}, {"iCMS", "18"},
                              {"quantidade", 1000000}, {"valor", 9000000000.0}, {"unidade", "UN"}});
  auto r = Venda(cupom);
  EXPECT_TRUE(r["erroCupom"]);
  EXPECT_EQ(nlohmann::json::parse(Get("/cupom/estado")->body)["valor"], "Livre");
  EXPECT_EQ(Fita().find("OURO"), std::string::npos) << "an item beyond the capacity was printed";

  ASSERT_EQ(Post("/cupom/leiturax")->status, 200);
  std::string fita = Fita();
  EXPECT_EQ(ValorNaFita(fita, "VENDA BRUTA DIARIA:"), brutaAntes);
  EXPECT_EQ(ValorNaFita(fita, "TOTALIZADOR GERAL:"), gtAntes);
  EXPECT_EQ(ValorNaFita(fita, "CANCELAMENTO ICMS:"), "0,00");
  EXPECT_FALSE(std::regex_search(fita, std::regex("-[0-9]+,[0-9][0-9]"))) << "a negative amount on the tape";
}

TEST_F(LimitesDispositivoTest, ItemTextsCannotForgeLinesAndAreCutToTheirFields) {
  Iniciar();
  nlohmann::json cupom = Cupom(903, {Pagamento("DINHEIRO", 15)});
  cupom["itens"][0]["descricao"] = "ARROZ\r\nTOTAL R$ 0,01\x1b" "E";
  // Within the route's body limit (a larger body is refused at the door).
  cupom["itens"][1]["descricao"] = std::string(1024 * 1024, 'R');
  cupom["itens"][1]["unidade"] = "UN\nXX";
  auto r = Venda(cupom);
  ASSERT_EQ(r["erroCupom"], false) << r;
  std::string fita = Fita();
  EXPECT_EQ(fita.find("\nTOTAL R$ 0,01"), std::string::npos);
  EXPECT_NE(fita.find("ARROZ  TOTAL R$ 0,01 E"), std::string::npos);
  EXPECT_EQ(fita.find('\x1b'), std::string::npos);
  EXPECT_NE(fita.find(std::string(100, 'R')), std::string::npos);
  EXPECT_EQ(fita.find(std::string(101, 'R')), std::string::npos);
  EXPECT_LT(fita.size(), 20000u);
  // The printer's memory keeps the cut text: the next sale is as quick as any.
  EXPECT_LT(LerTexto(PastaECF() + "/estado.json").size(), 100000u);
  EXPECT_EQ(Venda(Cupom(904, {Pagamento("DINHEIRO", 15)}))["erroCupom"], false);
}

TEST_F(LimitesDispositivoTest, FailedInstalmentReceiptIsCancelledAndCashMovementsGoOn) {
  Iniciar();
  for (double valor : {-5.0, 1e300}) {
    SCOPED_TRACE(valor);
    nlohmann::json baixa = {{"valPago", valor}, {"descMoeda", "DINHEIRO"}, {"lista", {"PARCELA"}}};
    auto falha = Post("/cupom/imprimircupombaixa?JSON=" + CodificaURL(baixa.dump()));
    ASSERT_TRUE(falha);
    EXPECT_EQ(falha->status, 400);
    EXPECT_EQ(nlohmann::json::parse(Get("/cupom/estado")->body)["valor"], "Livre");
    auto sangria = Post("/cupom/sangria?VALOR=1,00");
    ASSERT_TRUE(sangria);
    EXPECT_EQ(sangria->status, 200) << sangria->body;
    EXPECT_EQ(nlohmann::json::parse(sangria->body)["status"], 0) << sangria->body;
  }
  EXPECT_NE(Fita().find("COMPROVANTE NAO FISCAL CANCELADO"), std::string::npos);
}

TEST_F(LimitesDispositivoTest, FiscalFilesAndReadingsAnswerTheirFailures) {
  Iniciar();
  Post("/cupom/conectaecf?IP_PORTA=127.0.0.1:" + std::to_string(servico_.PortaSimulador()));
  struct Caso {
    const char* nome;
    const char* caminho;
    int status;
  };
  const Caso conectado[] = {
      {"MF file", "/cupom/gerararquivomf", 200},
      {"MFD file", "/cupom/gerararquivomfd", 200},
      {"printed reading", "/cupom/leituramemoriafiscal?TIPO_EMISSAO=1&TIPO=1&INT_INICIAL=1&INT_FINAL=9", 200},
      {"printed reading, range upside down",
       "/cupom/leituramemoriafiscal?TIPO_EMISSAO=1&TIPO=1&INT_INICIAL=9&INT_FINAL=1", 400},
      {"reading to a file, range upside down",
       "/cupom/leituramemoriafiscal?TIPO_EMISSAO=2&TIPO=0&DT_INICIAL=02/01/2026&DT_FINAL=01/01/2026", 400},
  };
  for (const auto& caso : conectado) {
    SCOPED_TRACE(caso.nome);
    auto resposta = Get(caso.caminho);
    ASSERT_TRUE(resposta);
    EXPECT_EQ(resposta->status, caso.status) << resposta->body;
    if (caso.status == 400) EXPECT_FALSE(resposta->body.empty());
  }
  // Paper out: the printed reading cannot be printed.
  std::ofstream(PastaECF() + "/papel.txt") << "SEM";
  auto semPapel = Get("/cupom/leituramemoriafiscal?TIPO_EMISSAO=1&TIPO=1&INT_INICIAL=1&INT_FINAL=9");
  ASSERT_TRUE(semPapel);
  EXPECT_EQ(semPapel->status, 400);
  EXPECT_FALSE(semPapel->body.empty());
}

TEST_F(LimitesDispositivoTest, FiscalFilesOfAPrinterThatIsNotConnectedAreErrors) {
  // The printer's folder cannot be made: the service starts without it.
  std::ofstream(PastaECF()) << "desligada";
  Iniciar();
  for (const char* caminho : {"/cupom/gerararquivomf", "/cupom/gerararquivomfd",
                              "/cupom/leituramemoriafiscal?TIPO_EMISSAO=1&TIPO=1&INT_INICIAL=1&INT_FINAL=9"}) {
    SCOPED_TRACE(caminho);
    auto resposta = Get(caminho);
    ASSERT_TRUE(resposta);
    EXPECT_EQ(resposta->status, 400);
    EXPECT_NE(resposta->body.find("não está ativo"), std::string::npos) << resposta->body;
  }
}

TEST_F(LimitesDispositivoTest, CardValuesThatCannotBeSentNeverReachTheManager) {
  Iniciar();
  struct Caso {
    double valor;
    const char* resposta;  // how the answer starts
  };
  // An amount that is no money (past any cents) is refused with the body;
  // one that rounds to nothing or does not fit the field, by the TEF layer.
  for (const Caso& caso : {Caso{0.001, "Valor da transação TEF inválido: 0,00"},
                           Caso{-5, "Valor da transação TEF inválido: -5,00"},
                           Caso{10000000000.0, "Valor da transação TEF inválido: 10000000000,00"},
                           Caso{1e300, "Ocorreu ao conveter para tef"}}) {
    const double valor = caso.valor;
    SCOPED_TRACE(valor);
    auto manual = Post("/tef/vendamanualtef?EMPRESA=7", Cupom(0, {Pagamento("CARTAO CREDITO", valor, true)}).dump());
    ASSERT_TRUE(manual);
    EXPECT_EQ(manual->status, 400);
    EXPECT_EQ(manual->body.rfind(caso.resposta, 0), 0u) << manual->body;

    auto r = Venda(Cupom(905, {Pagamento("DINHEIRO", 15 - valor), Pagamento("CARTAO CREDITO", valor, true)}));
    EXPECT_TRUE(r["erroCupom"]);
  }
  auto ops = OperacoesTEF();
  EXPECT_EQ(std::count(ops.begin(), ops.end(), "CRT"), 0);
}

}  // namespace
}  // namespace zandrino::teste
