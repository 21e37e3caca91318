// Sales that fail: every failure is in the answer record, the half-printed
// coupon is cancelled and its pending file becomes a cancelled sale.
#include <future>

#include "fixture_cupom.h"

namespace zandrino::teste {
namespace {

using FalhasVendaTest = FixtureCupom;

TEST_F(FalhasVendaTest, FailuresBeforeTheCloseCancelTheCouponAndKeepTheSaleAsCancelled) {
  struct Caso {
    const char* nome;
    std::vector<nlohmann::json> pagamentos;
    const char* mensagem;
    bool cartaoDesfeito;  // an approved card was undone
  };
  const Caso casos[] = {
      {"declined card", {Pagamento("CARTAO CREDITO", 15, true)}, "TRANSACAO NEGADA", false},
      {"second card declined after the first was approved",
       {Pagamento("CARTAO CREDITO", 5, true), Pagamento("CARTAO DEBITO", 10, true)},
       "Gostaria de continuar a transação com outra(s) forma(s) de pagamento ?",
       true},
      {"payment form unknown to the ECF",
       {Pagamento("VALE ALIMENTACAO", 15)},
       "Forma de Pagamento não cadastrada na ECF. Contate o Suporte Quelmar!",
       false},
      {"payments that do not match the subtotal",
       {Pagamento("DINHEIRO", 10), Pagamento("CHEQUE", 4)},
       "Valor SubTotal: 15 Valor Total Pago: 14\r\nFavor Reimprimir o Cupom!",
       false},
  };
  RegrasSimulador regras;
  regras.aprovarAte = 6;  // 5 passes, 10 and 15 are declined
  RegrasTEF(regras);
  Iniciar();
  int venda = 800;
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    size_t canceladas = Arquivos("CANCELADA_").size();
    auto r = Venda(Cupom(++venda, caso.pagamentos));
    EXPECT_TRUE(r["erroCupom"]);
    EXPECT_EQ(r["mensagemErro"], caso.mensagem);
    EXPECT_EQ(Arquivos("CANCELADA_").size(), canceladas + 1);
    EXPECT_TRUE(Arquivos("PENDENTE_").empty());
    auto ops = OperacoesTEF();
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "CNF"), 0);
    if (caso.cartaoDesfeito) EXPECT_GE(std::count(ops.begin(), ops.end(), "NCN"), 1);
    // The coupon was cancelled: the printer is free for the next one.
    auto estado = nlohmann::json::parse(Get("/cupom/estado")->body);
    EXPECT_EQ(estado["valor"], "Livre");
  }
  EXPECT_TRUE(Arquivos("VENDA_").empty());
  EXPECT_NE(Fita().find("CUPOM CANCELADO"), std::string::npos);
}

TEST_F(FalhasVendaTest, ReceiptThatCannotPrintAfterTheCloseUndoesTheCardButKeepsTheCoupon) {
  Iniciar();
  // CHEQUE takes no linked receipt on this ECF: the card receipt cannot print.
  auto r = Venda(Cupom(901, {Pagamento("CHEQUE", 15, true)}));
  EXPECT_TRUE(r["erroCupom"]);
  EXPECT_EQ(r["mensagemErro"], "Erro ao Imprimir TEF");
  EXPECT_EQ(r["tEF"].size(), 1u);
  auto ops = OperacoesTEF();
  EXPECT_EQ(std::count(ops.begin(), ops.end(), "NCN"), 1);
  EXPECT_EQ(std::count(ops.begin(), ops.end(), "CNF"), 0);
  // The coupon was closed before the receipt: it stays printed.
  EXPECT_EQ(Fita().find("CUPOM CANCELADO"), std::string::npos);
  EXPECT_NE(Fita().find("VOLTE SEMPRE"), std::string::npos);
  EXPECT_EQ(Arquivos("CANCELADA_").size(), 1u);
}

TEST_F(FalhasVendaTest, PrinterSwitchedOffMidSaleFailsTheSaleAndTheNextSaleRecovers) {
  RegrasSimulador regras;
  regras.atrasoRespostaMs = 1500;
  RegrasTEF(regras);
  Iniciar();
  auto venda = std::async(std::launch::async, [&] { return Venda(Cupom(1001, {Pagamento("CARTAO CREDITO", 15, true)})); });
  ASSERT_TRUE(Aguardar([&] { return !OperacoesTEF().empty(); }));
  DesligarImpressora();
  auto r = venda.get();
  EXPECT_TRUE(r["erroCupom"]);
  EXPECT_FALSE(r["mensagemErro"].get<std::string>().empty());
  EXPECT_EQ(Arquivos("CANCELADA_").size(), 1u);
  auto ops = OperacoesTEF();
  EXPECT_EQ(std::count(ops.begin(), ops.end(), "CNF"), 0);

  LigarImpressora();
  RegrasTEF(RegrasSimulador{});
  auto depois = Venda(Cupom(1002, {Pagamento("DINHEIRO", 15)}));
  EXPECT_FALSE(depois["erroCupom"]) << depois.dump();
  EXPECT_NE(Fita().find("CUPOM CANCELADO"), std::string::npos);  // the coupon left open
}

TEST_F(FalhasVendaTest, UnreadableBodiesAndARefusedFinishingStepAnswerErrorRecords) {
  Iniciar();
  struct Caso {
    const char* nome;
    const char* caminho;
    std::string corpo;
    const char* mensagem;
  };
  const Caso casos[] = {
      {"sale body not JSON", "/cupom/imprimircupom?EMPRESA=7&USUARIO=ana", "{itens:", "Ocorreu um erro ao gerar cupom"},
      {"finishing body not JSON", "/cupom/finalizarcupom?EMPRESA=7&USUARIO=ana", "[1,2", "Ocorreu um erro ao finalizar cupom"},
      {"finishing refused by the page", "/cupom/finalizarcupom?EMPRESA=7&USUARIO=ana",
       R"({"codVenda":5,"erroCupom":true})", "Ocorreu um erro ao finalizar cupom"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    auto resposta = Post(caso.caminho, caso.corpo);
    ASSERT_TRUE(resposta);
    EXPECT_EQ(resposta->status, 200);
    auto r = nlohmann::json::parse(resposta->body);
    EXPECT_TRUE(r["erroCupom"]);
    EXPECT_EQ(r["mensagemErro"], caso.mensagem);
  }
  EXPECT_EQ(Fita(), "");  // nothing reached the printer
}

}  // namespace
}  // namespace zandrino::teste
