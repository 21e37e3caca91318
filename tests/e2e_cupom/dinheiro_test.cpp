// Money to the cent through the real service: fractional quantities and
// prices, discounts, change, cash in and out and card values, from the
// request to the virtual ECF's tape, the Z record and the TEF exchange file.
// Registered a second time for the Brazilian desktop run (window mode under
// pt_BR.UTF-8), where the process locale writes and reads a decimal comma.
#include <algorithm>

#include "fixture_cupom.h"
#include "support/cups/cups_temporario.h"

namespace zandrino::teste {
namespace {

// One line of the 48-column tape: the left text, blanks, the right text.
std::string Linha(const std::string& esquerda, const std::string& direita) {
  return esquerda + std::string(48 - esquerda.size() - direita.size(), ' ') + direita + "\n";
}

// The Z record entry with that description (payments) or code (taxes).
std::string Entrada(const nlohmann::json& lista, const std::string& campo, const std::string& chave) {
  for (const auto& e : lista)
    if (e.value(campo, "") == chave) return e.value("valor", "<sem valor>");
  return "<ausente>";
}

class DinheiroTest : public FixtureCupom {
 protected:
  // 1,5 x 10,25 = 15,375 -> 15,38 (the ECF rounds), less a 0,38 item
  // discount; 0,333 x 3,99 = 1,32867 -> 1,33; subtotal 16,33 less 1,11 =
  // 15,22, paid with 5,11 in cash (plus 0,89 change: 6,00 registered) and
  // 10,11 by card.
  static nlohmann::json CupomFracionado(int codVenda) {
    auto cupom = Cupom(codVenda, {Pagamento("DINHEIRO", 5.11), Pagamento("CARTAO CREDITO", 10.11, true)}, 0.89);
    cupom["itens"] = {{{"codITVenda", 1}, {"codigo", "Q1"}, {"descricao", "QUEIJO"}, {"iCMS", "18"},
                       {"quantidade", 1.5}, {"valor", 10.25}, {"desconto", 0.38}, {"unidade", "KG"}},
                      {{"codITVenda", 2}, {"codigo", "C2"}, {"descricao", "CAFE"}, {"iCMS", "FF"},
                       {"quantidade", 0.333}, {"valor", 3.99}, {"unidade", "KG"}}};
    cupom["valorDescAcresc"] = -1.11;
    return cupom;
  }
};

TEST_F(DinheiroTest, FractionalQuantityPriceAndDiscountsReachTheTapeToTheCent) {
  Iniciar();
  auto r = Venda(CupomFracionado(801));
  ASSERT_FALSE(r["erroCupom"]) << r.dump();
  EXPECT_EQ(r["itens"][0]["codICMSECF"], "01T1800");
  EXPECT_EQ(r["itens"][0]["percICMS"], 18.0);
  ASSERT_EQ(r["tEF"].size(), 1u);
  EXPECT_EQ(r["tEF"][0]["valor"], 10.11);

  const std::string fita = Fita();
  for (const std::string& esperado : {
           Linha("1,500 KG X 10,25 T01", "15,38"),
           Linha("  desconto item", "-0,38"),
           Linha("0,333 KG X 3,99 F1", "1,33"),
           Linha("SUBTOTAL R$", "16,33"),
           Linha("DESCONTO R$", "-1,11"),
           Linha("TOTAL R$", "15,22"),
           Linha("DINHEIRO", "6,00") + Linha("CARTAO CREDITO", "10,11"),
           Linha("TROCO R$", "0,89"),
       })
    EXPECT_NE(fita.find(esperado), std::string::npos) << "missing on the tape:\n" << esperado << fita;

  // The card was asked for its exact cents, and its linked receipt names them.
  auto crt = tef_->Recebidos("CRT");
  ASSERT_EQ(crt.size(), 1u);
  EXPECT_EQ(crt[0].arquivo.Valor("003-000"), "1011");
  EXPECT_NE(fita.find("COMPROVANTE CREDITO OU DEBITO"), std::string::npos) << fita;
  // The sale's total (after the coupon's discount) in the answer and in the
  // sale file the status page lists.
  EXPECT_EQ(r["totalCupom"], 15.22) << r.dump();
  const auto vendas = Arquivos("VENDA_");
  ASSERT_EQ(vendas.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(LerTexto(PastaIntegra() + "/" + vendas[0]))["totalCupom"], 15.22);

  // The day's totals, as the Z record hands them to the back office.
  auto z = Get("/cupom/reducaoz?EMPRESA=7");
  ASSERT_TRUE(z);
  ASSERT_EQ(z->status, 200) << z->body;
  auto registro = nlohmann::json::parse(z->body);
  EXPECT_EQ(Entrada(registro["dadosECF"], "codigo", "12"), "16,71");  // gross: 15,38 + 1,33
  // 1,11 spread over the rates in proportion (T01 15,00, F1 1,33): 1,02 and 0,09.
  EXPECT_EQ(Entrada(registro["impostos"], "codigo", "01T1800"), "13,98");
  EXPECT_EQ(Entrada(registro["impostos"], "codigo", "F1"), "1,24");
  EXPECT_EQ(Entrada(registro["impostos"], "codigo", "DT"), "1,49");
  EXPECT_EQ(Entrada(registro["pagamentos"], "descricao", "DINHEIRO"), "6");
  EXPECT_EQ(Entrada(registro["pagamentos"], "descricao", "CARTAO CREDITO"), "10,11");
  EXPECT_EQ(Entrada(registro["pagamentos"], "codigo", "TR"), "0,89");
}

TEST_F(DinheiroTest, CashInAndOutRecordTheirCents) {
  Iniciar();
  struct Caso {
    const char* nome;
    const char* caminho;
    int status;
    std::string naFita;  // empty: the request is refused
  };
  const Caso casos[] = {
      {"cash in with cents", "/cupom/suprimento?VALOR=12,50", 200, Linha("001 SUPRIMENTO", "12,50")},
      {"cash out with cents", "/cupom/sangria?VALOR=7,25", 200, Linha("001 SANGRIA", "7,25")},
      {"one cent", "/cupom/suprimento?VALOR=0,01", 200, Linha("001 SUPRIMENTO", "0,01")},
      {"thousands without a mark", "/cupom/suprimento?VALOR=1234,56", 200, Linha("001 SUPRIMENTO", "1234,56")},
      {"a dot is a thousands mark, not a decimal one", "/cupom/sangria?VALOR=1.234", 400, ""},
      {"not a number", "/cupom/suprimento?VALOR=12,5x", 400, ""},
  };
  Post("/cupom/conectaecf?IP_PORTA=127.0.0.1:" + std::to_string(servico_.PortaSimulador()));
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    const std::string antes = Fita();
    auto resposta = Post(caso.caminho);
    ASSERT_TRUE(resposta);
    EXPECT_EQ(resposta->status, caso.status) << resposta->body;
    const std::string novo = Fita().substr(antes.size());
    if (caso.naFita.empty()) {
      EXPECT_EQ(novo, "");
      continue;
    }
    EXPECT_EQ(nlohmann::json::parse(resposta->body)["status"], 0) << resposta->body;
    EXPECT_NE(novo.find(caso.naFita), std::string::npos) << novo;
  }
  // Both ways count in the day's non-fiscal total: 12,50 + 7,25 + 0,01 + 1234,56.
  auto z = Get("/cupom/reducaoz?EMPRESA=7");
  ASSERT_TRUE(z);
  ASSERT_EQ(z->status, 200) << z->body;
  auto registro = nlohmann::json::parse(z->body);
  EXPECT_EQ(Entrada(registro["impostos"], "codigo", "OPNF"), "1254,32");
}

// Card sales without the fiscal printer print their receipt on a CUPS printer.
class DinheiroTefTest : public FixtureCupom {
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

TEST_F(DinheiroTefTest, ManualCardSaleAndItsCancellationCarryTheExactCents) {
  Iniciar();
  auto venda = Post("/tef/vendamanualtef?EMPRESA=7",
                    Cupom(0, {Pagamento("CARTAO CREDITO", 19.99, true), Pagamento("CARTAO DEBITO", 0.29, true)}).dump());
  ASSERT_TRUE(venda);
  ASSERT_EQ(venda->status, 200) << venda->body;
  auto r = nlohmann::json::parse(venda->body);
  ASSERT_EQ(r["tEF"].size(), 2u);
  EXPECT_EQ(r["tEF"][0]["valor"], 19.99);
  EXPECT_EQ(r["tEF"][1]["valor"], 0.29);
  auto crt = tef_->Recebidos("CRT");
  ASSERT_EQ(crt.size(), 2u);
  EXPECT_EQ(crt[0].arquivo.Valor("003-000"), "1999");
  EXPECT_EQ(crt[1].arquivo.Valor("003-000"), "29");

  auto cartao = r["tEF"][0];
  auto cancelamento =
      Get("/tef/cancelartef?REDE=" + cartao["operador"].get<std::string>() + "&NSU=" +
          cartao["nSU"].get<std::string>() + "&FINALIZADO=" + cartao["finalizacao"].get<std::string>() +
          "&NRCUPOM=0&VALOR=19,99&USUARIO=ana");
  ASSERT_TRUE(cancelamento);
  EXPECT_EQ(cancelamento->status, 200) << cancelamento->body;
  EXPECT_EQ(cancelamento->body, "Última Transação TEF Cancelada\nRede: " + cartao["operador"].get<std::string>() +
                                    "\nNSU: " + cartao["nSU"].get<std::string>() + "\nValor: 19,99");
  auto cnc = tef_->Recebidos("CNC");
  ASSERT_EQ(cnc.size(), 1u);
  EXPECT_EQ(cnc[0].arquivo.Valor("003-000"), "1999");
}

}  // namespace
}  // namespace zandrino::teste
