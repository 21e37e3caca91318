// The /tef routes through the real service and the simulated TEF manager.
#include <filesystem>
#include <fstream>

#include "fixture_cupom.h"
#include "support/cups/cups_temporario.h"

namespace zandrino::teste {
namespace {

// Card receipts of a sale without fiscal printer go to a CUPS printer: a
// private cupsd the service reaches through the environment it inherits.
class TefRotasTest : public FixtureCupom {
 protected:
  void SetUp() override {
    FixtureCupom::SetUp();
    cups_ = std::make_unique<CupsTemporario>();
    cups_->AdicionarImpressora("Recibos");
    servico_.GravarIni("TEF", "Impressora", "Recibos");
    servico_.GravarIni("TEF", "TempoEsperaTEF", "0");
  }
  std::unique_ptr<CupsTemporario> cups_;
};

TEST_F(TefRotasTest, ManualCardSaleTellsTheBackOfficeAndKeepsTheSale) {
  Iniciar();
  EXPECT_EQ(Get("/tef/pingtef")->body, "true");
  auto resposta = Post("/tef/vendamanualtef?EMPRESA=7", Cupom(4001, {Pagamento("CARTAO CREDITO", 15, true)}).dump());
  ASSERT_TRUE(resposta);
  EXPECT_EQ(resposta->status, 200) << resposta->body;
  auto r = nlohmann::json::parse(resposta->body);
  EXPECT_EQ(r["codVenda"], 4001);
  ASSERT_EQ(r["tEF"].size(), 1u);
  auto ops = OperacoesTEF();
  EXPECT_EQ(std::count(ops.begin(), ops.end(), "CNF"), 1);
  auto finaliza = Chamadas("/quelmar/vendas/v1/finalizavenda");
  ASSERT_EQ(finaliza.size(), 1u);
  EXPECT_NE(finaliza[0]["query"].get<std::string>().find("CODVENDA=4001"), std::string::npos);
  EXPECT_EQ(Arquivos("VENDA_").size(), 1u);
  EXPECT_EQ(Fita(), "");  // no fiscal printer involved
  EXPECT_FALSE(cups_->Trabalhos("Recibos").empty());

  // Without cards and with sale 0: nothing to confirm, nobody told, no file.
  auto semCartao = Post("/tef/vendamanualtef?EMPRESA=7", Cupom(0, {Pagamento("DINHEIRO", 15)}).dump());
  ASSERT_TRUE(semCartao);
  EXPECT_EQ(nlohmann::json::parse(semCartao->body)["tEF"].size(), 0u);
  EXPECT_EQ(Chamadas("/quelmar/vendas/v1/finalizavenda").size(), 1u);
  EXPECT_EQ(Arquivos("VENDA_").size(), 1u);
}

TEST_F(TefRotasTest, BackOfficeRefusingTheSaleUndoesTheCard) {
  servico_.RoteiroSimulador(
      R"({"method":"POST","path":"/quelmar/vendas/v1/finalizavenda","status":409,)"
      R"("body":"{\"codigo\":409,\"mensagem\":\"Venda ja finalizada\",\"json\":\"\"}"})");
  Iniciar();
  auto resposta = Post("/tef/vendamanualtef?EMPRESA=7", Cupom(4002, {Pagamento("CARTAO CREDITO", 15, true)}).dump());
  ASSERT_TRUE(resposta);
  EXPECT_EQ(resposta->status, 400);
  EXPECT_EQ(resposta->body, "Venda ja finalizada");
  auto ops = OperacoesTEF();
  EXPECT_EQ(std::count(ops.begin(), ops.end(), "CNF"), 0);
  EXPECT_EQ(std::count(ops.begin(), ops.end(), "NCN"), 1);
  EXPECT_TRUE(Arquivos("VENDA_").empty());
}

// Once the card is confirmed the sale is paid: a sale file that cannot be
// written (here the integration folder is a plain file) is logged, and the
// answer still says paid.
TEST_F(TefRotasTest, ASaleFileThatCannotBeWrittenAfterTheConfirmationKeepsThePaidAnswer) {
  std::filesystem::create_directories(servico_.Pasta() + "/ECF");
  std::ofstream(PastaIntegra()) << "not a folder";
  Iniciar();
  auto resposta = Post("/tef/vendamanualtef?EMPRESA=7", Cupom(4003, {Pagamento("CARTAO CREDITO", 15, true)}).dump());
  ASSERT_TRUE(resposta);
  EXPECT_EQ(resposta->status, 200) << resposta->body;
  EXPECT_EQ(nlohmann::json::parse(resposta->body)["tEF"].size(), 1u);
  auto ops = OperacoesTEF();
  EXPECT_EQ(std::count(ops.begin(), ops.end(), "CNF"), 1);
  EXPECT_EQ(std::count(ops.begin(), ops.end(), "NCN"), 0);
}

// The shop has a fiscal printer that no coupon connected yet: the manager's
// cancellation receipt still has to reach it before the cancellation stands.
TEST_F(TefRotasTest, CancellationOfAnApprovedCardAndOfAnUnknownOne) {
  Iniciar();
  auto venda = Post("/tef/vendamanualtef?EMPRESA=7", Cupom(0, {Pagamento("CARTAO CREDITO", 15, true)}).dump());
  ASSERT_TRUE(venda);
  ASSERT_EQ(venda->status, 200) << venda->body;
  auto cartao = nlohmann::json::parse(venda->body)["tEF"].at(0);
  const std::string nsu = cartao["nSU"], rede = cartao["operador"];
  ASSERT_FALSE(nsu.empty());
  auto cancelar = [&](const std::string& nsuCancelado, const std::string& valor) {
    return Get("/tef/cancelartef?REDE=" + rede + "&NSU=" + nsuCancelado + "&FINALIZADO=" +
               cartao["finalizacao"].get<std::string>() + "&NRCUPOM=0&VALOR=" + valor + "&USUARIO=ana");
  };

  auto cancelamento = cancelar(nsu, "15");
  ASSERT_TRUE(cancelamento);
  EXPECT_EQ(cancelamento->status, 200) << cancelamento->body;
  EXPECT_EQ(cancelamento->body, "Última Transação TEF Cancelada\nRede: " + rede + "\nNSU: " + nsu + "\nValor: 15");
  auto cnc = tef_->Recebidos("CNC");
  ASSERT_EQ(cnc.size(), 1u);
  EXPECT_EQ(cnc[0].arquivo.Valor("010-000"), rede);
  EXPECT_EQ(cnc[0].arquivo.Valor("012-000"), nsu);
  EXPECT_EQ(cnc[0].arquivo.Valor("003-000"), "1500");
  // The manager's own receipt went to the fiscal printer, and the cancellation
  // (its own NSU, not the sale's) was confirmed, never undone.
  EXPECT_NE(Fita().find("CANCELAMENTO DE VENDA"), std::string::npos) << Fita();
  auto ops = OperacoesTEF();
  ASSERT_EQ(ops.back(), "CNF");
  EXPECT_NE(tef_->Recebidos("CNF").back().arquivo.Valor("012-000"), nsu);
  EXPECT_TRUE(tef_->Recebidos("NCN").empty());

  const struct {
    const char* nome;
    std::string nsu, valor;
  } recusados[] = {
      {"unknown NSU", "999999999", "15"},
      {"cancelled already", nsu, "15"},
  };
  for (const auto& caso : recusados) {
    SCOPED_TRACE(caso.nome);
    auto resposta = cancelar(caso.nsu, caso.valor);
    ASSERT_TRUE(resposta);
    EXPECT_EQ(resposta->status, 400);
    EXPECT_EQ(resposta->body, "Não foi possível efetuar o cancelamento!");
    EXPECT_NE(OperacoesTEF().back(), "CNF");
  }
}

TEST_F(TefRotasTest, CancellationWithoutAValue) {
  Iniciar();
  struct Caso {
    const char* nome;
    const char* caminho;
    int status;
    const char* inicio;  // the answer starts with this
  };
  const Caso casos[] = {
      {"cancel without VALOR", "/tef/cancelartef?REDE=REDECARD&NSU=123", 400, "'' is not a valid floating point value"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    auto resposta = Get(caso.caminho);
    ASSERT_TRUE(resposta);
    EXPECT_EQ(resposta->status, caso.status);
    EXPECT_EQ(resposta->body.rfind(caso.inicio, 0), 0u) << resposta->body;
  }
}

TEST_F(TefRotasTest, WithoutAManagerEveryRouteSaysSo) {
  servico_.GravarIni("TEF", "TEF", "Nenhum");
  Iniciar();
  const std::string semGerenciador =
      "Não foi possível realizar a operação. O Gerenciador da TEF não está ativo ou configurado.";
  EXPECT_EQ(Get("/tef/pingtef")->status, 400);
  EXPECT_EQ(Get("/tef/solicitadm")->body, semGerenciador);
  EXPECT_EQ(Get("/tef/cancelartef?VALOR=1")->body, semGerenciador);
  EXPECT_EQ(Get("/tef/reimpressaotef?COMPROVANTE_TEF=x")->body, semGerenciador);
  EXPECT_EQ(Post("/tef/vendamanualtef?EMPRESA=7", "{}")->body, semGerenciador);
  // A coupon with a card payment cannot run either, and says why.
  auto r = Venda(Cupom(4003, {Pagamento("CARTAO CREDITO", 15, true)}));
  EXPECT_TRUE(r["erroCupom"]);
  EXPECT_EQ(r["mensagemErro"], semGerenciador);
}

}  // namespace
}  // namespace zandrino::teste
