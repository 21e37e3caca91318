#include <gtest/gtest.h>

#include <clocale>
#include <functional>

#include "platform/base/erro.h"
#include "platform/sat/xml_sat.h"

namespace zandrino {
namespace {

VendaSAT Venda(const std::string& versao) {
  VendaSAT v;
  v.versaoDadosEnt = versao;
  v.cnpjSoftwareHouse = "11222333000181";
  v.signAC = "SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT";
  v.numeroCaixa = 7;
  v.cnpjEmitente = "11222333000181";
  v.ieEmitente = "111111111111";
  v.documentoConsumidor = "12345678909";
  v.nomeConsumidor = "Ana & Filhos <ltda>";
  ItemVendaSAT item;
  item.codigo = "A1";
  item.descricao = "Pao|de queijo";
  item.cfop = "5102";
  item.unidade = "UN";
  item.quantidade = 20000;     // 2.0000
  item.valorUnitario = 1500;   // 1.500
  item.icms = {GrupoIcmsSAT::ICMS00, 0, "00", 1800};
  item.pis = {GrupoPisCofinsSAT::Qtde, "03", Dinheiro(), 0, 20000, 500};
  item.cofins = {GrupoPisCofinsSAT::Aliq, "01", Dinheiro::DeCentavos(300), 760};
  v.itens.push_back(item);
  v.pagamentos.push_back({MeioPagamentoSAT::CartaoCredito, Dinheiro::DeCentavos(300), std::nullopt});
  return v;
}

TEST(XmlSAT, VendaLeiaute007) {
  const std::string x = XmlVendaSAT(Venda("0.07"));
  for (const char* trecho :
       {"<infCFe versaoDadosEnt=\"0.07\">", "<numeroCaixa>007</numeroCaixa>", "<CPF>12345678909</CPF>",
        "<xNome>Ana &amp; Filhos &lt;ltda&gt;</xNome>", "<xProd>Pao de queijo</xProd>", "<qCom>2.0000</qCom>",
        "<vUnCom>1.50</vUnCom>", "<indRegra>A</indRegra>",
        "<ICMS00><Orig>0</Orig><CST>00</CST><pICMS>18.00</pICMS></ICMS00>",
        "<PISQtde><CST>03</CST><qBCProd>2.0000</qBCProd><vAliqProd>0.0500</vAliqProd></PISQtde>",
        "<COFINSAliq><CST>01</CST><vBC>3.00</vBC><pCOFINS>0.0760</pCOFINS></COFINSAliq>",
        "<MP><cMP>03</cMP><vMP>3.00</vMP></MP>"}) {
    EXPECT_NE(x.find(trecho), std::string::npos) << trecho << "\n" << x;
  }
}

TEST(XmlSAT, VendaLeiaute008PedeCredenciadora) {
  const std::string x = XmlVendaSAT(Venda("0.08"));
  EXPECT_NE(x.find("<infCFe versaoDadosEnt=\"0.08\">"), std::string::npos);
  EXPECT_NE(x.find("<MP><cMP>03</cMP><vMP>3.00</vMP><cAdmC>999</cAdmC></MP>"), std::string::npos) << x;
}

TEST(XmlSAT, VersaoDesconhecidaRecusada) { EXPECT_THROW(XmlVendaSAT(Venda("0.06")), EZandrino); }

TEST(XmlSAT, Cancelamento) {
  const std::string x = XmlCancelamentoSAT("CFe35250111222333000181599000040190000011234561", "11222333000181",
                                           "ASSINATURA", 1);
  EXPECT_NE(x.find("<CFeCanc><infCFe chCanc=\"CFe35250111222333000181599000040190000011234561\"><ide>"
                   "<CNPJ>11222333000181</CNPJ><signAC>ASSINATURA</signAC><numeroCaixa>001</numeroCaixa></ide>"
                   "<emit/><dest/><total/></infCFe></CFeCanc>"),
            std::string::npos)
      << x;
}

TEST(XmlSAT, GruposPisCofins) {
  struct {
    const char* cst;
    std::optional<GrupoPisCofinsSAT> grupo;
  } casos[] = {{"01", GrupoPisCofinsSAT::Aliq}, {"03", GrupoPisCofinsSAT::Qtde}, {"04", GrupoPisCofinsSAT::NT},
               {"49", GrupoPisCofinsSAT::SN},   {"99", GrupoPisCofinsSAT::Outr}, {"50", std::nullopt},
               {"", std::nullopt},              {"3", std::nullopt}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.cst);
    EXPECT_EQ(GrupoPisCofins(c.cst), c.grupo);
  }
}

// Every number of the sale data keeps the layout's places and a dot, whatever
// the process locale says (the service's window sets pt_BR, decimal comma).
TEST(XmlSAT, NumerosComPontoSobLocaleBrasileiro) {
  const char* anterior = std::setlocale(LC_ALL, nullptr);
  const std::string guardado = anterior ? anterior : "C";
  if (!std::setlocale(LC_ALL, "pt_BR.UTF-8")) GTEST_SKIP() << "locale pt_BR.UTF-8 not installed";
  VendaSAT v = Venda("0.07");
  v.itens[0].quantidade = 15;            // 0.0015
  v.itens[0].valorUnitario = 285;        // 0.285: three places kept
  v.itens[0].desconto = Dinheiro::DeCentavos(7);
  v.itens[0].outros = Dinheiro::DeCentavos(123456789);
  v.itens[0].tributosAproximados = Dinheiro::DeCentavos(1);
  v.itens[0].icms.aliquota = 1250;
  v.pagamentos[0].valor = Dinheiro::DeCentavos(1050);
  v.tributosAproximados = Dinheiro::DeCentavos(99);
  const std::string x = XmlVendaSAT(v);
  std::setlocale(LC_ALL, guardado.c_str());
  for (const char* trecho :
       {"<qCom>0.0015</qCom><vUnCom>0.285</vUnCom>", "<vDesc>0.07</vDesc><vOutro>1234567.89</vOutro>",
        "<vItem12741>0.01</vItem12741>", "<pICMS>12.50</pICMS>", "<vMP>10.50</vMP>",
        "<vCFeLei12741>0.99</vCFeLei12741>"})
    EXPECT_NE(x.find(trecho), std::string::npos) << trecho << "\n" << x;
  EXPECT_EQ(x.find(','), std::string::npos) << x;
}

// The layout's sizes and number patterns (ER SAT; SEFAZ-SP's
// CfeRecepcaoValidador schema): the largest value of each field passes, one
// past it is refused naming the field, nothing is cut.
TEST(XmlSAT, LimitesDoLeiaute) {
  struct Caso {
    const char* nome;
    std::function<void(VendaSAT&)> mudar;
    const char* erro;  // empty: accepted
  } casos[] = {
      {"xProd 120", [](VendaSAT& v) { v.itens[0].descricao = std::string(120, 'a'); }, ""},
      {"xProd 120 accented", [](VendaSAT& v) {
         v.itens[0].descricao.clear();
         for (int i = 0; i < 120; ++i) v.itens[0].descricao += "é";
       }, ""},
      {"xProd 121", [](VendaSAT& v) { v.itens[0].descricao = std::string(121, 'a'); },
       "Texto fora do leiaute do CF-e no item 1: xProd com 121 caracteres (de 1 a 120)"},
      {"xProd empty", [](VendaSAT& v) { v.itens[0].descricao.clear(); },
       "Texto fora do leiaute do CF-e no item 1: xProd com 0 caracteres (de 1 a 120)"},
      {"cProd 61", [](VendaSAT& v) { v.itens[0].codigo = std::string(61, '1'); }, "cProd com 61"},
      {"uCom 7", [](VendaSAT& v) { v.itens[0].unidade = "UNIDADE"; }, "uCom com 7"},
      {"NCM 7", [](VendaSAT& v) { v.itens[0].ncm = "2106909"; }, "NCM com 7"},
      {"CFOP 3", [](VendaSAT& v) { v.itens[0].cfop = "510"; }, "CFOP \"510\""},
      {"xNome 61", [](VendaSAT& v) { v.nomeConsumidor = std::string(61, 'a'); }, "xNome com 61"},
      {"infCpl 5000", [](VendaSAT& v) { v.informacaoComplementar = std::string(5000, 'x'); }, ""},
      {"infCpl 5001", [](VendaSAT& v) { v.informacaoComplementar = std::string(5001, 'x'); }, "infCpl com 5001"},
      {"qCom 11 digits", [](VendaSAT& v) { v.itens[0].quantidade = 999999999999999; }, ""},
      {"qCom 12 digits", [](VendaSAT& v) { v.itens[0].quantidade = 1000000000000000; },
       "Valor fora do leiaute do CF-e no item 1: qCom = 100000000000.0000 (máximo 99999999999.9999)"},
      {"vUnCom 12 digits", [](VendaSAT& v) { v.itens[0].valorUnitario = 999999999999999; }, ""},
      {"vUnCom 13 digits", [](VendaSAT& v) { v.itens[0].valorUnitario = 1000000000000000; },
       "vUnCom = 1000000000000.00 (máximo 999999999999.99)"},
      {"vUnCom negative", [](VendaSAT& v) { v.itens[0].valorUnitario = -10; }, "vUnCom = -0.010 (não pode ser negativo)"},
      {"vDesc negative", [](VendaSAT& v) { v.itens[0].desconto = Dinheiro::DeCentavos(-1); },
       "vDesc = -0.01 (não pode ser negativo)"},
      {"vOutro 14 digits", [](VendaSAT& v) { v.itens[0].outros = Dinheiro::DeCentavos(1000000000000000); },
       "vOutro = 10000000000000.00 (máximo 9999999999999.99)"},
      {"vMP 13 digits", [](VendaSAT& v) { v.pagamentos[0].valor = Dinheiro::DeCentavos(999999999999999); }, ""},
      {"vMP 14 digits", [](VendaSAT& v) { v.pagamentos[0].valor = Dinheiro::DeCentavos(1000000000000000); },
       "Valor fora do leiaute do CF-e: vMP = 10000000000000.00"},
      {"pPIS 9.9999", [](VendaSAT& v) { v.itens[0].cofins.aliquota = 99999; }, ""},
      {"pCOFINS 10", [](VendaSAT& v) { v.itens[0].cofins.aliquota = 100000; }, "pCOFINS = 10.0000 (máximo 9.9999)"},
      {"pICMS of ICMSSN900 1000", [](VendaSAT& v) {
         v.itens[0].icms = {GrupoIcmsSAT::ICMSSN900, 0, "900", 100000};
       }, "pICMS = 1000.00 (máximo 999.99)"},
      {"qBCProd 13 digits", [](VendaSAT& v) { v.itens[0].pis.quantidade = 10000000000000000; }, "qBCProd"},
      {"numeroCaixa 1000", [](VendaSAT& v) { v.numeroCaixa = 1000; }, "numeroCaixa = 1000 (de 0 a 999)"},
      {"cAdmC 1000", [](VendaSAT& v) { v.pagamentos[0].credenciadora = 1000; }, "cAdmC = 1000 (de 0 a 999)"},
      {"no item", [](VendaSAT& v) { v.itens.clear(); }, "det com 0 itens (de 1 a 500)"},
      {"501 items", [](VendaSAT& v) { v.itens.resize(501, v.itens[0]); }, "det com 501 itens"},
      {"11 payments", [](VendaSAT& v) { v.pagamentos.resize(11, v.pagamentos[0]); }, "MP com 11 pagamentos"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    VendaSAT v = Venda("0.07");
    c.mudar(v);
    if (!*c.erro) {
      EXPECT_NO_THROW(XmlVendaSAT(v));
      continue;
    }
    try {
      XmlVendaSAT(v);
      ADD_FAILURE() << "accepted";
    } catch (const EZandrino& e) {
      EXPECT_NE(std::string(e.what()).find(c.erro), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace zandrino
