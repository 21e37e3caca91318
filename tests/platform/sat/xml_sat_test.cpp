#include <gtest/gtest.h>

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
  item.quantidade = 2;
  item.valorUnitario = 1.5;
  item.icms = {GrupoIcmsSAT::ICMS00, 0, "00", 18};
  item.pis = {GrupoPisCofinsSAT::Qtde, "03", 0, 0, 2, 0.05};
  item.cofins = {GrupoPisCofinsSAT::Aliq, "01", 3, 0.076};
  v.itens.push_back(item);
  v.pagamentos.push_back({MeioPagamentoSAT::CartaoCredito, 3.0, std::nullopt});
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

TEST(XmlSAT, Decimais) {
  EXPECT_EQ(DecimalSAT(2.675, 2), "2.68");
  EXPECT_EQ(DecimalSAT(0.1 + 0.2, 2), "0.30");
  EXPECT_EQ(DecimalSAT(-0.001, 2), "0.00");
  EXPECT_EQ(DecimalSAT(1, 4), "1.0000");
}

}  // namespace
}  // namespace zandrino
