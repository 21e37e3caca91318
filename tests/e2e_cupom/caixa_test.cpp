// One checkout: coupons, manual card sales and their confirmations never mix,
// whatever the requests that arrive together.
#include <sys/wait.h>

#include <future>
#include <set>

#include "fixture_cupom.h"

namespace zandrino::teste {
namespace {

class CaixaTest : public FixtureCupom {
 protected:
  void SetUp() override {
    FixtureCupom::SetUp();
    // Manual card sales print on a receipt printer this machine does not
    // have: their receipt fails and their card is undone.
    servico_.GravarIni("TEF", "Impressora", "SemImpressoraNenhuma");
    servico_.GravarIni("TEF", "TempoEsperaTEF", "100");
  }

  // NSUs the manager was asked to confirm / undo.
  std::multiset<std::string> Nsus(const std::string& operacao) const {
    std::multiset<std::string> nsus;
    for (const auto& r : tef_->Recebidos(operacao)) nsus.insert(r.arquivo.Valor("012-000"));
    return nsus;
  }

  httplib::Result VendaManual(int codVenda, double valor) {
    return Post("/tef/vendamanualtef?EMPRESA=7", Cupom(codVenda, {Pagamento("CARTAO CREDITO", valor, true)}).dump());
  }

  // Every coupon answered as paid has its own card confirmed and never undone.
  void ConferirCartoes(const std::vector<nlohmann::json>& cupons) {
    auto cnf = Nsus("CNF"), ncn = Nsus("NCN");
    for (const auto& r : cupons) {
      SCOPED_TRACE(r.dump());
      if (r.value("erroCupom", true)) continue;
      ASSERT_EQ(r["tEF"].size(), 1u);
      const std::string nsu = r["tEF"][0]["nSU"];
      EXPECT_EQ(cnf.count(nsu), 1u) << "card of a paid coupon not confirmed";
      EXPECT_EQ(ncn.count(nsu), 0u) << "card of a paid coupon undone";
    }
    for (const auto& nsu : ncn) EXPECT_EQ(cnf.count(nsu), 0u) << "NSU " << nsu << " both confirmed and undone";
  }
};

TEST_F(CaixaTest, ManualCardSaleWhoseReceiptFailsNeverUndoesTheCouponCard) {
  RegrasSimulador regras;
  RegraSimulador lenta;
  lenta.valor = 15;
  lenta.acao = "atrasar";
  lenta.atrasoMs = 1500;
  regras.regras.push_back(lenta);
  RegrasTEF(regras);
  Iniciar();
  auto cupom = std::async(std::launch::async, [&] { return Venda(Cupom(3001, {Pagamento("CARTAO CREDITO", 15, true)})); });
  // The manual sale arrives while the coupon's card is with the manager.
  ASSERT_TRUE(Aguardar([&] { return !tef_->Recebidos("CRT").empty(); }));
  auto manual = std::async(std::launch::async, [&] { return VendaManual(3002, 7); });
  auto r = cupom.get();
  auto m = manual.get();
  ASSERT_TRUE(m);
  EXPECT_EQ(m->status, 400) << m->body;
  EXPECT_FALSE(r["erroCupom"]) << r.dump();
  ConferirCartoes({r});
  EXPECT_EQ(tef_->Recebidos("CNF").size(), 1u);
  EXPECT_EQ(tef_->Recebidos("NCN").size(), 1u);
  EXPECT_EQ(Arquivos("VENDA_").size(), 1u);
}

TEST_F(CaixaTest, ThirtyMixedRequestsSettleEveryCardWithItsOwnSale) {
  Iniciar();
  std::vector<std::future<nlohmann::json>> cupons;
  std::vector<std::future<int>> manuais;
  for (int i = 0; i < 30; ++i) {
    if (i % 3 == 2)
      manuais.push_back(std::async(std::launch::async, [this, i] {
        auto r = VendaManual(3100 + i, 3);
        return r ? r->status : 0;
      }));
    else
      cupons.push_back(std::async(std::launch::async, [this, i] {
        return Venda(Cupom(3100 + i, {Pagamento("CARTAO CREDITO", 15, true)}));
      }));
  }
  std::vector<nlohmann::json> respostas;
  for (auto& c : cupons) respostas.push_back(c.get());
  for (auto& m : manuais) EXPECT_EQ(m.get(), 400);
  int pagos = 0;
  for (const auto& r : respostas) pagos += r.value("erroCupom", true) ? 0 : 1;
  EXPECT_EQ(pagos, 20);
  ConferirCartoes(respostas);
  EXPECT_EQ(tef_->Recebidos("CNF").size(), 20u);
  EXPECT_EQ(tef_->Recebidos("NCN").size(), 10u);
  EXPECT_EQ(Arquivos("VENDA_").size(), 20u);
  EXPECT_TRUE(Arquivos("PENDENTE_").empty());
}

TEST_F(CaixaTest, TheSameSaleTwiceAtOnceAndAgainLaterPrintsOneCoupon) {
  Iniciar();
  auto cupom = Cupom(3201, {Pagamento("CARTAO CREDITO", 15, true)});
  auto a = std::async(std::launch::async, [&] { return Venda(cupom); });
  auto b = std::async(std::launch::async, [&] { return Venda(cupom); });
  auto ra = a.get(), rb = b.get();
  EXPECT_FALSE(ra["erroCupom"]) << ra.dump();
  EXPECT_EQ(ra["nrCupom"], rb["nrCupom"]);
  EXPECT_TRUE(ra == rb) << "the repeat got another answer";
  auto depois = Venda(cupom);
  EXPECT_EQ(depois["nrCupom"], ra["nrCupom"]);
  EXPECT_TRUE(depois == ra) << "the resend got another answer";
  EXPECT_EQ(tef_->Recebidos("CRT").size(), 1u);
  EXPECT_EQ(Arquivos("VENDA_").size(), 1u);
  std::string fita = Fita();
  size_t cupons = 0;
  for (size_t p = fita.find("VOLTE SEMPRE"); p != std::string::npos; p = fita.find("VOLTE SEMPRE", p + 1)) ++cupons;
  EXPECT_EQ(cupons, 1u) << fita;
  // Another company's sale of the same number is another sale.
  auto outra = Post("/cupom/imprimircupom?EMPRESA=8&USUARIO=ana", cupom.dump());
  ASSERT_TRUE(outra);
  EXPECT_NE(nlohmann::json::parse(outra->body)["nrCupom"], ra["nrCupom"]);
}

TEST_F(CaixaTest, FinishingASaleWithoutItsFirstStepIsRefusedAndTouchesNothing) {
  Iniciar();
  auto r = Post("/cupom/finalizarcupom?EMPRESA=7&USUARIO=ana",
                Cupom(3301, {Pagamento("DINHEIRO", 15)}).dump());
  ASSERT_TRUE(r);
  auto json = nlohmann::json::parse(r->body);
  EXPECT_TRUE(json["erroCupom"]);
  EXPECT_EQ(json["mensagemErro"],
            "Cupom não finalizado: esta venda não tem cupom aberto neste caixa. Envie a venda completa novamente.");
  EXPECT_EQ(Fita(), "");
  EXPECT_TRUE(Arquivos("VENDA_").empty());
  EXPECT_TRUE(Arquivos("CANCELADA_").empty());
}

TEST_F(CaixaTest, ItemsThatFailToPrintAnswerTheirOwnError) {
  Iniciar();
  auto cupom = Cupom(3401, {Pagamento("DINHEIRO", 15)});
  cupom["itens"][1]["iCMS"] = "99";  // a rate the ECF does not hold
  auto r = Venda(cupom);
  EXPECT_TRUE(r["erroCupom"]);
  // The item's own failure, not the finishing step's on a coupon already cancelled.
  EXPECT_EQ(r["mensagemErro"], "Alíquota não programada no ECF: \"99,00\"") << r.dump();
  EXPECT_EQ(r["itens"].size(), 1u);
  EXPECT_NE(Fita().find("CUPOM CANCELADO"), std::string::npos);
  EXPECT_EQ(Arquivos("CANCELADA_").size(), 1u);
  EXPECT_TRUE(Arquivos("PENDENTE_").empty());
}

// A stop that finds a card sale still with the manager does not wait for it:
// the process ends on its own (not killed), and nothing of the sale is lost.
TEST_F(CaixaTest, StopDoesNotWaitForACardSaleStillWithTheManager) {
  RegrasSimulador regras;
  RegraSimulador presa;
  presa.valor = 9;
  presa.acao = "atrasar";
  presa.atrasoMs = 20000;  // beyond the 10 s the stop is given before a kill
  regras.regras.push_back(presa);
  RegrasTEF(regras);
  Iniciar();
  auto manual = std::async(std::launch::async, [&] { return VendaManual(3101, 9); });
  ASSERT_TRUE(Aguardar([&] { return !tef_->Recebidos("CRT").empty(); }));
  int status = servico_.EncerrarServico();
  EXPECT_TRUE(WIFEXITED(status)) << "the service had to be killed; status " << status;
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
  manual.wait();
}

}  // namespace
}  // namespace zandrino::teste
