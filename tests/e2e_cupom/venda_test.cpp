// The coupon sale through the real service: payments, cards, the sale files,
// the report to the back office and the resend of cancelled sales.
#include <filesystem>
#include <future>

#include "fixture_cupom.h"
#include "platform/base/arquivo_atomico.h"

namespace zandrino::teste {
namespace {
namespace fs = std::filesystem;

using VendaTest = FixtureCupom;

TEST_F(VendaTest, CashSaleCarriesTheChangeOnTheFirstCashPaymentAndIsReportedOnce) {
  Iniciar();
  auto r = Venda(Cupom(501, {Pagamento("DINHEIRO", 5), Pagamento("dinheiro", 10)}, 5));
  EXPECT_FALSE(r["erroCupom"]) << r.dump();
  EXPECT_EQ(r["codVenda"], 501);
  EXPECT_EQ(r["empresa"], "7");
  EXPECT_EQ(r["nrCupom"], "000001");
  ASSERT_EQ(r["itens"].size(), 2u);
  EXPECT_EQ(r["itens"][0]["codICMSECF"], "01T1800");
  EXPECT_EQ(r["itens"][0]["percICMS"], 18.0);
  EXPECT_EQ(r["itens"][1]["codICMSECF"], "F1");
  EXPECT_EQ(r["itens"][1]["percICMS"], 0.0);
  EXPECT_TRUE(r["tEF"].empty());

  std::string fita = Fita();
  // 5 + the change on the first cash payment only: 10,00 and 10,00.
  EXPECT_NE(fita.find("DINHEIRO                                   10,00\nDINHEIRO                                   10,00"),
            std::string::npos) << fita;
  EXPECT_NE(fita.find("TROCO R$                                    5,00"), std::string::npos) << fita;
  EXPECT_EQ(Arquivos("VENDA_").size(), 1u);
  EXPECT_TRUE(Arquivos("PENDENTE_").empty());
  EXPECT_TRUE(Arquivos("CANCELADA_").empty());

  ASSERT_TRUE(Aguardar([&] { return Chamadas("/quelmar/cupom/v1/atualizarcupom").size() == 1; }));
  auto chamada = Chamadas("/quelmar/cupom/v1/atualizarcupom")[0];
  EXPECT_NE(chamada["query"].get<std::string>().find("EMPRESA=7"), std::string::npos);
  EXPECT_NE(chamada["body"].get<std::string>().find("\"codVenda\":501"), std::string::npos);
}

TEST_F(VendaTest, TwoCardsAreApprovedPrintedOnTheEcfAndConfirmed) {
  Iniciar();
  auto r = Venda(Cupom(502, {Pagamento("CARTAO CREDITO", 9, true), Pagamento("CARTAO DEBITO", 6, true)}));
  EXPECT_FALSE(r["erroCupom"]) << r.dump();
  ASSERT_EQ(r["tEF"].size(), 2u);
  EXPECT_EQ(r["tEF"][0]["valor"], 9.0);
  EXPECT_EQ(r["tEF"][1]["valor"], 6.0);
  EXPECT_EQ(r["tEF"][0]["codCondiVenda"], 3);
  EXPECT_FALSE(r["tEF"][0]["nSU"].get<std::string>().empty());
  EXPECT_NE(r["tEF"][0]["nSU"], r["tEF"][1]["nSU"]);
  auto ops = OperacoesTEF();
  EXPECT_EQ(std::count(ops.begin(), ops.end(), "CRT"), 2);
  EXPECT_EQ(std::count(ops.begin(), ops.end(), "CNF"), 2);
  EXPECT_EQ(std::count(ops.begin(), ops.end(), "NCN"), 0);
  EXPECT_NE(Fita().find("COMPROVANTE"), std::string::npos) << Fita();
  EXPECT_EQ(Arquivos("VENDA_").size(), 1u);
}

TEST_F(VendaTest, OverlappingSalesWaitForEachOtherAndNeverMixTheirCoupons) {
  RegrasSimulador regras;
  regras.atrasoRespostaMs = 600;  // the first sale holds the printer during its card
  RegrasTEF(regras);
  Iniciar();
  auto primeira = std::async(std::launch::async, [&] {
    return Venda(Cupom(601, {Pagamento("CARTAO CREDITO", 15, true)}));
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  auto segunda = std::async(std::launch::async, [&] { return Venda(Cupom(602, {Pagamento("DINHEIRO", 15)})); });
  auto a = primeira.get();
  auto b = segunda.get();
  EXPECT_FALSE(a["erroCupom"]) << a.dump();
  EXPECT_FALSE(b["erroCupom"]) << b.dump();
  EXPECT_EQ(a["nrCupom"], "000001");
  EXPECT_EQ(b["nrCupom"], "000003");  // after the first coupon and its card receipt
  EXPECT_EQ(a["itens"].size(), 2u);
  EXPECT_EQ(b["itens"].size(), 2u);
  EXPECT_EQ(Arquivos("VENDA_").size(), 2u);
}

TEST_F(VendaTest, BackOfficeDownDuringTheReportGetsSixAttemptsAndTheAnswerIsUnaffected) {
  const std::string foraDoAr =
      R"({"method":"POST","path":"/quelmar/cupom/v1/atualizarcupom","status":500,)"
      R"("body":"{\"codigo\":500,\"mensagem\":\"fora do ar\",\"json\":\"\"}")";
  // The back office holds the first attempt until released below, far longer
  // than the client waits for the sale's answer: an answer that waited for
  // the report would never come.
  servico_.RoteiroSimulador(foraDoAr + R"(,"delay_ms":600000,"times":1})");
  Iniciar();
  auto r = Venda(Cupom(503, {Pagamento("DINHEIRO", 15)}));
  EXPECT_FALSE(r["erroCupom"]) << r.dump();
  // The report goes after the answer: the first attempt arrives and is held.
  // A second attempt only starts after the first one ended.
  ASSERT_TRUE(Aguardar([&] { return !Chamadas("/quelmar/cupom/v1/atualizarcupom").empty(); }, 30000));
  EXPECT_EQ(Chamadas("/quelmar/cupom/v1/atualizarcupom").size(), 1u);
  // Releases the held attempt (it fails); the next ones fail at once. The
  // service pauses a second before each new attempt.
  servico_.ClienteSimulador().Delete("/__sim/script");
  servico_.RoteiroSimulador(foraDoAr + "}");
  // Generous: the wait ends as soon as the sixth attempt arrives.
  ASSERT_TRUE(Aguardar([&] { return Chamadas("/quelmar/cupom/v1/atualizarcupom").size() >= 6; }, 90000));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(Chamadas("/quelmar/cupom/v1/atualizarcupom").size(), 6u);
  EXPECT_EQ(Arquivos("VENDA_").size(), 1u);
}

TEST_F(VendaTest, CancelledSalesAreResentInPathOrderAndAFailedOneStaysForTheNextCycle) {
  fs::create_directories(PastaIntegra() + "/antigas");
  GravarArquivoAtomico(PastaIntegra() + "/CANCELADA_01012026100000.json", R"({"codVenda":1,"obs":"a&b=c"})");
  GravarArquivoAtomico(PastaIntegra() + "/antigas/CANCELADA_01012026090000.json", R"({"codVenda":2})");
  GravarArquivoAtomico(PastaIntegra() + "/PENDENTE_3.json", R"({"codVenda":3})");
  // The first send is refused; the rest are accepted.
  servico_.RoteiroSimulador(R"({"method":"POST","path":"/quelmar/cupom/v1/cancelarvenda","status":404,"times":1})");
  Iniciar();
  // The pending file an earlier run left has no coupon on the printer: it is
  // settled at start as a cancelled sale, before the first pass.
  EXPECT_TRUE(Arquivos("PENDENTE_").empty());
  ASSERT_EQ(Post("/cupom/conectaecf?IP_PORTA=127.0.0.1:" + std::to_string(servico_.PortaSimulador()))->status, 200);
  ASSERT_TRUE(Aguardar([&] { return Chamadas("/quelmar/cupom/v1/cancelarvenda").size() >= 3; }));
  auto chamadas = Chamadas("/quelmar/cupom/v1/cancelarvenda");
  // Path order: "CANCELADA_01..." and today's sort before "antigas/...".
  EXPECT_NE(chamadas[0]["body"].get<std::string>().find("%22codVenda%22%3A1"), std::string::npos)
      << chamadas[0]["body"];
  EXPECT_NE(chamadas[1]["body"].get<std::string>().find("%22codVenda%22%3A3"), std::string::npos);
  EXPECT_NE(chamadas[2]["body"].get<std::string>().find("%22codVenda%22%3A2"), std::string::npos);

  // The refused one stays for the next pass, three seconds later.
  auto r = Venda(Cupom(504, {Pagamento("DINHEIRO", 15)}));
  EXPECT_FALSE(r["erroCupom"]) << r.dump();
  ASSERT_TRUE(Aguardar([&] { return Arquivos("CANCELADA_").empty(); }, 10000)) << Arquivos("CANCELADA_").size();
  EXPECT_EQ(Chamadas("/quelmar/cupom/v1/cancelarvenda").size(), 4u);
  EXPECT_TRUE(Arquivos("PENDENTE_").empty());
}

TEST_F(VendaTest, ServiceKilledDuringASaleLosesNothingAfterTheRestart) {
  RegrasSimulador regras;
  regras.atrasoRespostaMs = 4000;  // the card is still being asked when the service dies
  RegrasTEF(regras);
  IniciarFilhoProprio();
  auto venda = std::async(std::launch::async, [&] {
    return Post("/cupom/imprimircupom?EMPRESA=7&USUARIO=ana",
                Cupom(701, {Pagamento("CARTAO CREDITO", 15, true)}).dump());
  });
  ASSERT_TRUE(Aguardar([&] { return Arquivos("PENDENTE_").size() == 1 && !OperacoesTEF().empty(); }));
  MatarFilhoProprio();
  venda.wait();
  EXPECT_EQ(LerTexto(PastaIntegra() + "/PENDENTE_701.json").find("\"codITVenda\":2") != std::string::npos, true);

  RegrasTEF(RegrasSimulador{});
  IniciarFilhoProprio();
  auto r = Venda(Cupom(702, {Pagamento("DINHEIRO", 15)}));
  EXPECT_FALSE(r["erroCupom"]) << r.dump();
  EXPECT_TRUE(Arquivos("PENDENTE_").empty());
  // The interrupted coupon was cancelled on the printer and its sale reaches
  // the back office as a cancelled sale.
  ASSERT_TRUE(Aguardar([&] {
    for (const auto& c : Chamadas("/quelmar/cupom/v1/cancelarvenda"))
      if (c["body"].get<std::string>().find("%22codVenda%22%3A701") != std::string::npos) return true;
    return false;
  }, 10000));
  EXPECT_TRUE(Aguardar([&] { return Arquivos("CANCELADA_").empty(); }));
}

}  // namespace
}  // namespace zandrino::teste
