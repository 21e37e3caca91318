// A service killed (SIGKILL) in the middle of a sale: at restart the sale is
// reported as what the printer and the card manager really did.
#include <future>

#include "fixture_cupom.h"

namespace zandrino::teste {
namespace {

class RecuperacaoTest : public FixtureCupom {
 protected:
  // Starts a sale in a thread of its own, waits for `momento`, kills the service.
  void VenderEMatar(const nlohmann::json& cupom, const std::function<bool()>& momento) {
    IniciarFilhoProprio();
    auto venda = std::async(std::launch::async, [this, cupom] {
      return Post("/cupom/imprimircupom?EMPRESA=7&USUARIO=ana", cupom.dump());
    });
    ASSERT_TRUE(Aguardar(momento, 20000));
    MatarFilhoProprio();
    venda.wait();
  }

  size_t Contar(const std::string& texto, const std::string& trecho) const {
    size_t n = 0;
    for (size_t p = texto.find(trecho); p != std::string::npos; p = texto.find(trecho, p + 1)) ++n;
    return n;
  }
};

TEST_F(RecuperacaoTest, KilledWhileTheCardConfirmationWasInFlightIsReportedAsASale) {
  RegrasSimulador regras;
  RegraSimulador calado;
  calado.operacao = "CNF";
  calado.acao = "silencio";
  regras.regras.push_back(calado);
  RegrasTEF(regras);
  VenderEMatar(Cupom(5001, {Pagamento("CARTAO CREDITO", 15, true)}),
               [&] { return !tef_->Recebidos("CNF").empty(); });
  ASSERT_EQ(tef_->Recebidos("CNF").size(), 1u);
  const std::string nsu = tef_->Recebidos("CNF")[0].arquivo.Valor("012-000");

  RegrasTEF(RegrasSimulador{});
  IniciarFilhoProprio();
  ASSERT_TRUE(Aguardar([&] { return !Arquivos("VENDA_").empty(); }));
  EXPECT_TRUE(Arquivos("PENDENTE_").empty());
  EXPECT_TRUE(Arquivos("CANCELADA_").empty());
  // The card was confirmed again, never undone.
  EXPECT_GE(tef_->Recebidos("CNF").size(), 2u);
  EXPECT_TRUE(tef_->Recebidos("NCN").empty());
  EXPECT_EQ(tef_->Recebidos("CNF").back().arquivo.Valor("012-000"), nsu);
  auto venda = nlohmann::json::parse(LerTexto(PastaIntegra() + "/" + Arquivos("VENDA_")[0]));
  EXPECT_EQ(venda["codVenda"], 5001);
  EXPECT_FALSE(venda["erroCupom"]);
  ASSERT_EQ(venda["tEF"].size(), 1u);
  EXPECT_EQ(venda["tEF"][0]["nSU"], nsu);
  EXPECT_EQ(venda["itens"].size(), 2u);
  ASSERT_TRUE(Aguardar([&] { return Chamadas("/quelmar/cupom/v1/atualizarcupom").size() == 1; }));
  auto chamada = Chamadas("/quelmar/cupom/v1/atualizarcupom")[0];
  EXPECT_NE(chamada["query"].get<std::string>().find("USUARIO=ana"), std::string::npos);
  EXPECT_TRUE(Chamadas("/quelmar/cupom/v1/cancelarvenda").empty());
  EXPECT_EQ(Contar(Fita(), "CUPOM CANCELADO"), 0u);

  // The page resends the sale it never had an answer for: the same coupon.
  auto repetida = Venda(Cupom(5001, {Pagamento("CARTAO CREDITO", 15, true)}));
  EXPECT_FALSE(repetida["erroCupom"]) << repetida.dump();
  EXPECT_EQ(repetida["tEF"][0]["nSU"], nsu);
  EXPECT_EQ(tef_->Recebidos("CRT").size(), 1u);
}

TEST_F(RecuperacaoTest, KilledBeforeTheCardWasApprovedIsACancellation) {
  RegrasSimulador regras;
  regras.semResposta = true;
  RegrasTEF(regras);
  VenderEMatar(Cupom(5002, {Pagamento("CARTAO CREDITO", 15, true)}),
               [&] { return !tef_->Recebidos("CRT").empty(); });

  RegrasTEF(RegrasSimulador{});
  IniciarFilhoProprio();
  ASSERT_TRUE(Aguardar([&] { return !Arquivos("CANCELADA_").empty(); }));
  EXPECT_TRUE(Arquivos("PENDENTE_").empty());
  EXPECT_TRUE(Arquivos("VENDA_").empty());
  EXPECT_TRUE(tef_->Recebidos("CNF").empty());
  // The coupon the killed run left open is cancelled before anything else.
  EXPECT_EQ(Contar(Fita(), "CUPOM CANCELADO"), 1u);
  auto estado = nlohmann::json::parse(Get("/cupom/estado")->body);
  EXPECT_EQ(estado["valor"], "Livre");
  auto cancelada = nlohmann::json::parse(LerTexto(PastaIntegra() + "/" + Arquivos("CANCELADA_")[0]));
  EXPECT_EQ(cancelada["codVenda"], 5002);
  EXPECT_EQ(cancelada["itens"].size(), 2u);
}

// An orphan coupon (a killed run's, many items) is never closed as another sale.
TEST_F(RecuperacaoTest, AnOrphanCouponIsNeverFinishedAsAnotherSale) {
  auto grande = Cupom(5003, {Pagamento("DINHEIRO", 15)});
  for (int i = 0; i < 250; ++i) grande["itens"].push_back(grande["itens"][0]);
  VenderEMatar(grande, [&] { return Contar(Fita(), "ARROZ") >= 20; });

  IniciarFilhoProprio();
  auto r = Post("/cupom/finalizarcupom?EMPRESA=7&USUARIO=ana", Cupom(5004, {Pagamento("DINHEIRO", 15)}).dump());
  ASSERT_TRUE(r);
  EXPECT_TRUE(nlohmann::json::parse(r->body)["erroCupom"]);
  EXPECT_TRUE(Arquivos("VENDA_").empty());
  EXPECT_EQ(Arquivos("CANCELADA_").size(), 1u);
  EXPECT_EQ(Contar(Fita(), "CUPOM CANCELADO"), 1u);
}

TEST_F(RecuperacaoTest, AHungBackOfficeHoldsOneReportThreadNotOnePerSale) {
  servico_.RoteiroSimulador(R"({"method":"POST","path":"/quelmar/cupom/v1/atualizarcupom","silent":true})");
  IniciarFilhoProprio();
  auto threads = [&] {
    std::string status = LerTexto("/proc/" + std::to_string(filho_.Pid()) + "/status");
    auto p = status.find("Threads:");
    return p == std::string::npos ? -1 : std::stoi(status.substr(p + 8));
  };
  auto primeira = Venda(Cupom(5100, {Pagamento("DINHEIRO", 15)}));
  EXPECT_FALSE(primeira["erroCupom"]);
  ASSERT_TRUE(Aguardar([&] { return Chamadas("/quelmar/cupom/v1/atualizarcupom").size() == 1; }));
  int antes = threads();
  for (int i = 1; i <= 20; ++i) EXPECT_FALSE(Venda(Cupom(5100 + i, {Pagamento("DINHEIRO", 15)}))["erroCupom"]);
  int depois = threads();
  EXPECT_LE(depois, antes + 1) << "threads before " << antes << ", after " << depois;
  EXPECT_EQ(Arquivos("VENDA_").size(), 21u);
}

}  // namespace
}  // namespace zandrino::teste
