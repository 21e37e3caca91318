// The web page's CF-e JSON read into the model and written as the sale data
// the device takes: exact to the cent and with the layout's places, also
// under the Brazilian locale the service's window sets.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "cfe/config_cfe.h"
#include "cfe/modelo_cfe.h"
#include "cfe/montagem_cfe.h"
#include "host/json/mapeador.h"
#include "platform/base/erro.h"
#include "platform/sat/xml_sat.h"

namespace zandrino {
namespace {

const char* kPedido = R"({
  "id": 7, "codUF": "35", "caixa": "3", "valor": 10.43, "valorImposto": 1.23,
  "cliente": {"cNPJ": "", "nome": "CONSUMIDOR FINAL"},
  "empresaDao": {"emp_pat": "1", "emp_cnpj": "11222333000181", "emp_inscricao": "111111111111",
                 "emp_crt": "3", "emp_cep": "01001-000", "emp_estado": "SP"},
  "itens": [
    {"codigo": "1", "descricao": "Café", "nCM": "21069090", "natureza": "5.102", "unidade": "UN",
     "quantidade": 3, "preco": 3.43, "valor": 10.29, "desconto": 0.29, "valorLiq": 10.0, "valorImposto": 1.23,
     "claTrib": "00", "percICMS": 18, "claPis": "01", "valorPis": 0.17, "percPis": 1.65, "basePisCofins": 10.0,
     "claCofins": "03", "valorCofins": 0.23, "percCofins": 7.6},
    {"codigo": "2", "descricao": "Pão", "natureza": "5102", "unidade": "KG",
     "quantidade": "1,5", "preco": 0.285, "valor": 0.43, "valorLiq": 0.43,
     "claTrib": "00", "percICMS": "12,5", "claPis": "01", "valorPis": 0.01, "percPis": 0.65, "basePisCofins": 0.43,
     "claCofins": "01", "valorCofins": 0.03, "percCofins": 7.6}
  ],
  "pagamentos": [{"tipo": 0, "valor": 5.55}, {"tipo": 3, "tipoCartao": 0, "valor": "4,88"}]
})";

std::string Xml() {
  TCFE cfe;
  DeJson(kPedido, cfe);
  TConfigCFE config;
  config.FVersaoDadosEnt = "0.07";
  config.FSignAc = "SGR";
  IdentidadesCFe id;
  id.cnpjSoftwareHouse = "11222333000181";
  id.cnpjEmitente = "11222333000181";
  id.ieEmitente = "111111111111";
  return XmlVendaSAT(MontarVendaSAT(cfe, config, id, false));
}

TEST(MontagemCFe, ValoresExatosNasCasasDoLeiaute) {
  const std::string x = Xml();
  for (const char* trecho : {
           "<qCom>3.0000</qCom><vUnCom>3.43</vUnCom><indRegra>A</indRegra><vDesc>0.29</vDesc>",
           "<vItem12741>1.23</vItem12741>",
           "<ICMS00><Orig>0</Orig><CST>00</CST><pICMS>18.00</pICMS></ICMS00>",
           "<PISAliq><CST>01</CST><vBC>10.00</vBC><pPIS>0.0165</pPIS></PISAliq>",
           // Situation 03: the quantity and the rate per unit.
           "<COFINSQtde><CST>03</CST><qBCProd>3.0000</qBCProd><vAliqProd>0.0760</vAliqProd></COFINSQtde>",
           "<qCom>1.5000</qCom><vUnCom>0.285</vUnCom>",
           "<pICMS>12.50</pICMS>",
           "<PISAliq><CST>01</CST><vBC>0.43</vBC><pPIS>0.0065</pPIS></PISAliq>",
           "<vCFeLei12741>1.23</vCFeLei12741>",
           "<pgto><MP><cMP>01</cMP><vMP>5.55</vMP></MP><MP><cMP>03</cMP><vMP>4.88</vMP></MP></pgto>",
       })
    EXPECT_NE(x.find(trecho), std::string::npos) << trecho << "\n" << x;
}

TEST(MontagemCFe, MesmoXmlSobLocaleBrasileiro) {
  const std::string antes = Xml();
  const char* atual = std::setlocale(LC_ALL, nullptr);
  const std::string guardado = atual ? atual : "C";
  if (!std::setlocale(LC_ALL, "pt_BR.UTF-8")) GTEST_SKIP() << "locale pt_BR.UTF-8 not installed";
  const std::string sobPtBR = Xml();
  std::setlocale(LC_ALL, guardado.c_str());
  EXPECT_EQ(sobPtBR, antes);
}

// Money and rates keep their cents through the model: the JSON written back
// (the error envelope carries the request) holds the values read.
TEST(MontagemCFe, ModeloIdaEVolta) {
  TCFE cfe;
  DeJson(kPedido, cfe);
  EXPECT_EQ(cfe.FValor, Dinheiro::DeCentavos(1043));
  EXPECT_EQ(cfe.FPagamentos[1].FValor, Dinheiro::DeCentavos(488));
  EXPECT_EQ(cfe.FItens[1].FQuantidade.Escalado(), 15000);
  EXPECT_EQ(cfe.FItens[1].FPreco.Escalado(), 285);
  EXPECT_EQ(cfe.FItens[1].FPercICMS.Escalado(), 1250);
  auto json = nlohmann::json::parse(ParaTextoJson(cfe));
  EXPECT_EQ(json["valor"], 10.43);
  EXPECT_EQ(json["itens"][1]["quantidade"], 1.5);
  EXPECT_EQ(json["itens"][1]["preco"], 0.285);
  EXPECT_EQ(json["itens"][1]["percICMS"], 12.5);
}

TEST(MontagemCFe, NumerosForaDaFaixaRecusadosNaLeitura) {
  struct Caso {
    const char* json;
    const char* campo;
  } casos[] = {
      {R"({"itens":[{"preco":1e300}]})", "itens[0].preco"},
      {R"({"itens":[{"quantidade":"1e3"}]})", "itens[0].quantidade"},
      {R"({"valor":1e300})", "valor"},
      {R"({"pagamentos":[{"valor":"12,5,0"}]})", "pagamentos[0].valor"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.json);
    TCFE cfe;
    try {
      DeJson(c.json, cfe);
      ADD_FAILURE() << "accepted";
    } catch (const EZandrino& e) {
      EXPECT_NE(std::string(e.what()).find(c.campo), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace zandrino
