// Money with cents from the web page's request to the sale data the device
// takes and back: these run headless and again in the desktop run, where the
// service's window sets the process locale to pt_BR (decimal comma).
#include <fstream>
#include <string>

#include "fixture_cfe.h"
#include "fixture_mfe.h"

namespace zandrino::teste {
namespace {

// The <det nItem="n">...</det> of a sale XML.
std::string Det(const std::string& xml, int n) {
  const std::string abre = "<det nItem=\"" + std::to_string(n) + "\">";
  size_t i = xml.find(abre);
  if (i == std::string::npos) return {};
  return xml.substr(i, xml.find("</det>", i) - i);
}

using DinheiroCFe = FixtureCFe;

TEST_F(DinheiroCFe, CentavosDoPedidoAoXmlDaVendaEAoCFeAutorizado) {
  Iniciar();
  auto cfe = Cfe(300);
  auto a = Item("1", "00", 10.29);
  a["quantidade"] = 3;
  a["preco"] = 3.43;
  a["desconto"] = 0.29;
  a["valorLiq"] = 10.00;
  a["valorImposto"] = 1.23;
  a["basePisCofins"] = 10.00;
  a["valorPis"] = 0.17;
  a["valorCofins"] = 0.76;
  auto b = Item("2", "00", 0.43);
  b["quantidade"] = 1.5;
  b["preco"] = 0.285;  // a unit price with three places
  b["percICMS"] = 12.5;
  b["percPis"] = 0.65;
  b["basePisCofins"] = 0.43;
  cfe["itens"] = {a, b};
  cfe["valor"] = 10.43;
  cfe["valorImposto"] = 1.23;
  cfe["pagamentos"] = {{{"tipo", 0}, {"valor", 5.55}}, {{"tipo", 3}, {"tipoCartao", 0}, {"valor", 4.88}}};

  auto r = Emitir(cfe);
  ASSERT_EQ(r.status, 200) << r.corpo;
  auto gerado = nlohmann::json::parse(r.corpo);
  const std::string xml = DecodificarBase64(gerado["xml"]);
  const struct {
    int item;
    const char* trecho;
  } esperados[] = {
      {1, "<qCom>3.0000</qCom><vUnCom>3.43</vUnCom><indRegra>A</indRegra><vDesc>0.29</vDesc>"},
      {1, "<vItem12741>1.23</vItem12741>"},
      {1, "<pICMS>18.00</pICMS>"},
      {1, "<PISAliq><CST>01</CST><vBC>10.00</vBC><pPIS>0.0165</pPIS></PISAliq>"},
      {1, "<COFINSAliq><CST>01</CST><vBC>10.00</vBC><pCOFINS>0.0760</pCOFINS></COFINSAliq>"},
      {2, "<qCom>1.5000</qCom><vUnCom>0.285</vUnCom>"},
      {2, "<pICMS>12.50</pICMS>"},
      {2, "<PISAliq><CST>01</CST><vBC>0.43</vBC><pPIS>0.0065</pPIS></PISAliq>"},
  };
  for (const auto& e : esperados) {
    SCOPED_TRACE(e.trecho);
    EXPECT_NE(Det(xml, e.item).find(e.trecho), std::string::npos) << Det(xml, e.item);
  }
  EXPECT_NE(xml.find("<vCFeLei12741>1.23</vCFeLei12741>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<pgto><MP><cMP>01</cMP><vMP>5.55</vMP></MP><MP><cMP>03</cMP><vMP>4.88</vMP></MP></pgto>"),
            std::string::npos)
      << xml;
  // The device read every value as sent: 3 x 3.43 - 0.29 + 1.5 x 0.285 (rounded).
  const std::string autorizado = DecodificarBase64(gerado["xmlAssinado"]);
  EXPECT_NE(autorizado.find("<vCFe>10.43</vCFe>"), std::string::npos) << autorizado;
  EXPECT_NE(autorizado.find("<vTroco>0.00</vTroco>"), std::string::npos) << autorizado;
  EXPECT_NE(gerado["qrCode"].get<std::string>().find("|10.43|"), std::string::npos) << gerado["qrCode"];
}

// The shop's own text format of money is read as well ("12,50").
TEST_F(DinheiroCFe, ValoresEmTextoComVirgula) {
  Iniciar();
  auto cfe = Cfe(301);
  cfe["itens"][0]["preco"] = "10,00";
  cfe["itens"][0]["valorImposto"] = "0,99";
  cfe["valor"] = "10,00";
  cfe["pagamentos"] = {{{"tipo", 0}, {"valor", "4,01"}}, {{"tipo", 1}, {"valor", "5,99"}}};
  auto r = Emitir(cfe);
  ASSERT_EQ(r.status, 200) << r.corpo;
  const std::string xml = DecodificarBase64(nlohmann::json::parse(r.corpo)["xml"]);
  EXPECT_NE(xml.find("<vUnCom>10.00</vUnCom>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<vItem12741>0.99</vItem12741>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<vMP>4.01</vMP>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<vMP>5.99</vMP>"), std::string::npos) << xml;
}

using DinheiroMFE = FixtureMFE;

TEST_F(DinheiroMFE, PagamentoComCentavosEnviadoEConfirmado) {
  Iniciar();
  auto e = Envia(Pagamento(50.01));
  ASSERT_EQ(e.status, 200) << e.corpo;
  auto enviado = nlohmann::json::parse(e.corpo);
  EXPECT_EQ(enviado["baseIcms"], 18.0);
  ASSERT_EQ(enviado["idPagamentoRetorno"].size(), 1u) << e.corpo;
  const std::string id = enviado["idPagamentoRetorno"][0];
  // What the validator received, as its queue keeps it.
  auto fila = nlohmann::json::parse(LerTexto(PastaMfe() + "/pagamentos.json"));
  EXPECT_EQ(fila["pagamentos"][id]["valor"], "50.01") << fila.dump();
  EXPECT_EQ(fila["pagamentos"][id]["icmsBase"], "18.00") << fila.dump();

  auto c = Confirma(Pagamento(50.01, std::stoi(id)));
  ASSERT_EQ(c.status, 200) << c.corpo;
  EXPECT_EQ(nlohmann::json::parse(c.corpo)["valorRetorno"], 50.01) << c.corpo;
}

TEST_F(DinheiroMFE, TrocoComMilharECentavos) {
  Iniciar();
  auto e = Envia(Pagamento(1000.10));
  ASSERT_EQ(e.status, 200) << e.corpo;
  const int id = std::stoi(nlohmann::json::parse(e.corpo)["idPagamentoRetorno"][0].get<std::string>());
  std::ofstream(PastaMfe() + "/pos_valor") << "2234.66";
  auto c = Confirma(Pagamento(1000.10, id));
  EXPECT_EQ(c.status, 400);
  EXPECT_EQ(Mensagem(c),
            "Valor Informado no POS maior que valor da Condição informada.\r\nSerá lançado o valor: R$ 1.234,56 como troco.");
}

}  // namespace
}  // namespace zandrino::teste
