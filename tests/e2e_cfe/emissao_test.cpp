#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <future>
#include <regex>

#include "fixture_cfe.h"

namespace zandrino::teste {
namespace {

namespace fs = std::filesystem;

// The <det nItem="n">...</det> of a sale XML.
std::string Det(const std::string& xml, int n) {
  const std::string abre = "<det nItem=\"" + std::to_string(n) + "\">";
  size_t i = xml.find(abre);
  if (i == std::string::npos) return {};
  return xml.substr(i, xml.find("</det>", i) - i);
}

bool ChaveValida(const std::string& chave) {
  if (!std::regex_match(chave, std::regex("[0-9]{44}"))) return false;
  int soma = 0, peso = 2;
  for (int i = 42; i >= 0; --i) {
    soma += (chave[i] - '0') * peso;
    peso = peso == 9 ? 2 : peso + 1;
  }
  return chave[43] - '0' == (soma % 11 < 2 ? 0 : 11 - soma % 11);
}

using FixtureEmissao = FixtureCFe;

TEST_F(FixtureEmissao, EmiteReportaECancelaNoPrazo) {
  Iniciar();
  auto r = Emitir(Cfe(41));
  ASSERT_EQ(r.status, 200) << r.corpo;
  auto gerado = nlohmann::json::parse(r.corpo);
  const std::string chave = gerado["chaveCFE"];
  EXPECT_TRUE(ChaveValida(chave)) << chave;
  EXPECT_EQ(gerado["id"], 41);
  EXPECT_EQ(gerado["modelo"], 59);
  EXPECT_EQ(gerado["serie"], 900004019);
  EXPECT_EQ(gerado["empresa"], "7");
  EXPECT_EQ(gerado["usuario"], "ana");
  EXPECT_TRUE(std::regex_match(gerado["emissao"].get<std::string>(),
                               std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}")));
  EXPECT_TRUE(std::regex_match(gerado["qrCode"].get<std::string>(),
                               std::regex(chave + "\\|[0-9]{14}\\|10\\.00\\|\\|[A-Za-z0-9+/=]{344}")))
      << gerado["qrCode"];

  // The authorised CF-e is signed by the device's test certificate.
  const std::string assinado = DecodificarBase64(gerado["xmlAssinado"]);
  ASSERT_NE(assinado.find("CFe" + chave), std::string::npos);
  const std::string arquivo = servico_.Pasta() + "/assinado.xml";
  std::ofstream(arquivo) << assinado;
  EXPECT_EQ(std::system(("xmlsec1 --verify --trusted-pem " + PastaSat() + "/certificado.pem --id-attr:Id infCFe " +
                         arquivo + " >/dev/null 2>&1").c_str()),
            0);
  // The sent data is the 0.07 layout.
  EXPECT_NE(DecodificarBase64(gerado["xml"]).find("versaoDadosEnt=\"0.07\""), std::string::npos);

  // Reported twice: the answer, then the answer with the signed XML.
  auto puts = Chamadas("/quelmar/cfe/v1/cfe");
  ASSERT_EQ(puts.size(), 2u) << puts.dump();
  EXPECT_EQ(puts[0]["method"], "PUT");
  EXPECT_NE(puts[1]["body"].get<std::string>().find("xmlAssinado"), std::string::npos);

  auto c = Cancelar(Cfe(41), chave);
  ASSERT_EQ(c.status, 200) << c.corpo;
  EXPECT_TRUE(ChaveValida(c.corpo)) << c.corpo;
  EXPECT_NE(c.corpo, chave);
  auto deletes = Chamadas("/quelmar/cfe/v1/cfe");
  ASSERT_EQ(deletes.size(), 3u);
  EXPECT_EQ(deletes[2]["method"], "DELETE");
  EXPECT_NE(deletes[2]["query"].get<std::string>().find("CHAVE_CANC=NAO_APAGAR"), std::string::npos);
}

TEST_F(FixtureEmissao, CancelamentoForaDoPrazo) {
  Iniciar();
  auto r = Emitir(Cfe(42));
  ASSERT_EQ(r.status, 200) << r.corpo;
  const std::string chave = nlohmann::json::parse(r.corpo)["chaveCFE"];
  // The device's record of its last sale, 31 minutes older.
  auto ultima = nlohmann::json::parse(LerTexto(PastaSat() + "/ultima_venda.json"));
  ultima["momento"] = static_cast<long long>(std::time(nullptr)) - 31 * 60;
  std::ofstream(PastaSat() + "/ultima_venda.json") << ultima.dump();
  auto c = Cancelar(Cfe(42), chave);
  EXPECT_EQ(c.status, 400);
  EXPECT_NE(Mensagem(c).find("Codigo Retorno: 7007"), std::string::npos) << c.corpo;
}

TEST_F(FixtureEmissao, SegundaEmissaoDoMesmoRegistroRecusada) {
  Iniciar();
  // Two at once: exactly one issues.
  auto a = std::async(std::launch::async, [&] { return Emitir(Cfe(50)); });
  auto b = std::async(std::launch::async, [&] { return Emitir(Cfe(50)); });
  auto ra = a.get(), rb = b.get();
  EXPECT_EQ((ra.status == 200) + (rb.status == 200), 1) << ra.corpo << "\n" << rb.corpo;
  const auto& recusada = ra.status == 200 ? rb : ra;
  EXPECT_EQ(Mensagem(recusada), "CFE já Emitido!");
  // And after it finished.
  auto depois = Emitir(Cfe(50));
  EXPECT_EQ(depois.status, 400);
  EXPECT_EQ(Mensagem(depois), "CFE já Emitido!");
  // Another record is not concerned.
  EXPECT_EQ(Emitir(Cfe(51)).status, 200);
}

TEST_F(FixtureEmissao, FalhaDoDispositivoLiberaORegistro) {
  Iniciar();
  Chave("erro", "06010 1465");
  auto r = Emitir(Cfe(60));
  EXPECT_EQ(r.status, 400);
  EXPECT_EQ(Mensagem(r),
            "Codigo Retorno: 6010 - Erro de validação do conteúdo\r\nCodigo Status: 1465 - Rejeição: Valor Unitário "
            "do item (N) inválido.\r\nCodigo Erro: 1465 - Rejeição: Valor Unitário do item (N) inválido.");
  EXPECT_EQ(Chamadas("/quelmar/controleedicao/v1/controleedicao").size(), 1u);
  SemChave("erro");
  EXPECT_EQ(Emitir(Cfe(60)).status, 200);
}

// The status page after a CF-e: the device with its last answer, the CF-e
// with its number, value and outcome, and the link to its saved record.
TEST_F(FixtureEmissao, PaginaDeEstadoMostraOCFeEOSatQueRespondeu) {
  Iniciar();
  auto r = Emitir(Cfe(45));
  ASSERT_EQ(r.status, 200) << r.corpo;
  auto pagina = servico_.Cliente().Get("/");
  ASSERT_TRUE(pagina);
  ASSERT_EQ(pagina->status, 200);
  const std::string& h = pagina->body;
  const auto linha = [&](const std::string& texto) {
    const auto fim = h.find(texto);
    if (fim == std::string::npos) return std::string();
    const auto inicio = h.rfind("<tr", fim);
    return h.substr(inicio, h.find("</tr>", fim) - inicio);
  };
  const std::string sat = linha("SAT/MFE (CF-e)");
  EXPECT_NE(sat.find("SAT respondeu 6000"), std::string::npos) << sat;
  EXPECT_NE(sat.find("configurado em CFE.ini"), std::string::npos) << sat;
  const std::string cfe = linha("<td>CF-e</td>");
  EXPECT_NE(cfe.find("<td class=\"num\">10,00</td>"), std::string::npos) << cfe;
  EXPECT_NE(cfe.find("<td>emitido</td>"), std::string::npos) << cfe;
  EXPECT_NE(cfe.find("(SAT 900004019)"), std::string::npos) << cfe;
  auto registro = servico_.Cliente().Get("/painel/documento?PASTA=cfe&ARQUIVO=CFE_45.json");
  ASSERT_TRUE(registro);
  ASSERT_EQ(registro->status, 200);
  EXPECT_EQ(nlohmann::json::parse(registro->body)["chaveCFE"], nlohmann::json::parse(r.corpo)["chaveCFE"]);
}

TEST_F(FixtureEmissao, AlertaComRetorno6000ContaComoEmitido) {
  Iniciar();
  Chave("erro", "06000 1234");
  EXPECT_EQ(Emitir(Cfe(61)).status, 200);
}

TEST_F(FixtureEmissao, ModoIntegracaoGravaArquivos) {
  Config("CFE", "UsaQuelmar", "N");
  Iniciar();
  auto r = Emitir(Cfe(70));
  ASSERT_EQ(r.status, 200) << r.corpo;
  const std::string chave = nlohmann::json::parse(r.corpo)["chaveCFE"];
  auto integracao = nlohmann::json::parse(LerTexto(servico_.Pasta() + "/ECF/INTEGRA/CFE_70.json"));
  EXPECT_EQ(integracao["chaveCFE"], chave);
  auto c = Cancelar(Cfe(70), chave);
  ASSERT_EQ(c.status, 200) << c.corpo;
  auto canc = nlohmann::json::parse(LerTexto(servico_.Pasta() + "/CFE/INTEGRA/CFE_CANC_70.json"));
  EXPECT_EQ(canc["chaveCFE"], nlohmann::json::parse(c.corpo)["chaveCFE"]);
  // Only the signed-XML update goes to the back office in this mode.
  EXPECT_EQ(Chamadas("/quelmar/cfe/v1/cfe").size(), 1u);
}

// Every ICMS rule: Simples Nacional by CSOSN, the others by CST, with the origin digit.
TEST_F(FixtureEmissao, TabelaIcmsDosItens) {
  Iniciar();
  struct Caso {
    const char* claTrib;
    const char* esperado;
  };
  const Caso normal[] = {
      {"00", "<ICMS00><Orig>0</Orig><CST>00</CST><pICMS>18.00</pICMS></ICMS00>"},
      {"000", "<ICMS00><Orig>0</Orig><CST>00</CST><pICMS>18.00</pICMS></ICMS00>"},
      {"200", "<ICMS00><Orig>2</Orig><CST>00</CST><pICMS>18.00</pICMS></ICMS00>"},
      {"40", "<ICMS40><Orig>0</Orig><CST>40</CST></ICMS40>"},
      {"41", "<ICMS40><Orig>0</Orig><CST>41</CST></ICMS40>"},
      {"50", "<ICMS40><Orig>0</Orig><CST>50</CST></ICMS40>"},
      {"90", "<ICMS00><Orig>0</Orig><CST>90</CST><pICMS>18.00</pICMS></ICMS00>"},
      {"190", "<ICMS00><Orig>1</Orig><CST>90</CST><pICMS>18.00</pICMS></ICMS00>"},
      {"060", "<ICMS00><Orig>0</Orig><CST>00</CST><pICMS>0.00</pICMS></ICMS00>"},
  };
  const Caso simples[] = {
      {"102", "<ICMSSN102><Orig>0</Orig><CSOSN>102</CSOSN></ICMSSN102>"},
      {"0500", "<ICMSSN102><Orig>0</Orig><CSOSN>500</CSOSN></ICMSSN102>"},
      {"2300", "<ICMSSN102><Orig>2</Orig><CSOSN>300</CSOSN></ICMSSN102>"},
      {"400", "<ICMSSN102><Orig>0</Orig><CSOSN>400</CSOSN></ICMSSN102>"},
      {"1900", "<ICMSSN900><Orig>1</Orig><CSOSN>900</CSOSN><pICMS>18.00</pICMS></ICMSSN900>"},
      {"060", "<ICMSSN900><Orig>0</Orig><CSOSN>900</CSOSN><pICMS>18.00</pICMS></ICMSSN900>"},
  };
  int id = 80;
  for (const auto& [crt, casos, n] : {std::tuple{"3", normal, std::size(normal)}, std::tuple{"1", simples, std::size(simples)}}) {
    auto cfe = Cfe(++id);
    cfe["empresaDao"]["emp_crt"] = crt;
    cfe["itens"] = nlohmann::json::array();
    for (size_t i = 0; i < n; ++i) cfe["itens"].push_back(Item(std::to_string(i + 1), casos[i].claTrib, 1));
    cfe["valor"] = static_cast<double>(n);
    cfe["pagamentos"][0]["valor"] = static_cast<double>(n);
    auto r = Emitir(cfe);
    ASSERT_EQ(r.status, 200) << r.corpo;
    const std::string xml = DecodificarBase64(nlohmann::json::parse(r.corpo)["xml"]);
    for (size_t i = 0; i < n; ++i) {
      SCOPED_TRACE(std::string("emp_crt ") + crt + ", claTrib " + casos[i].claTrib);
      EXPECT_NE(Det(xml, static_cast<int>(i + 1)).find(casos[i].esperado), std::string::npos)
          << Det(xml, static_cast<int>(i + 1));
    }
  }
}

// PIS and COFINS by situation, the consumer and the payments.
TEST_F(FixtureEmissao, PisCofinsConsumidorEPagamentos) {
  Iniciar();
  auto cfe = Cfe(90);
  auto quantidade = Item("1", "00", 2);
  quantidade["claPis"] = "03";
  quantidade["quantidade"] = 2;
  quantidade["preco"] = 1;
  quantidade["percPis"] = 5;
  auto semValores = Item("2", "00", 2);
  semValores["naturezaPisCofins"] = "S";
  auto daEmpresa = Item("3", "00", 2);
  daEmpresa["claPis"] = "";
  daEmpresa["claCofins"] = "";
  auto isento = Item("4", "00", 2);
  isento["claPis"] = "04";
  isento["claCofins"] = "06";
  auto simples = Item("5", "00", 2);
  simples["claPis"] = "49";
  cfe["itens"] = {quantidade, semValores, daEmpresa, isento, simples};
  cfe["valor"] = 10;
  cfe["cliente"] = {{"cNPJ", "123.456.789-09"}, {"nome", "Maria & José"}};
  cfe["cNPJ"] = "000.000.000-00";
  cfe["pagamentos"] = {{{"tipo", 0}, {"valor", 2}}, {{"tipo", 1}, {"valor", 2}}, {{"tipo", 2}, {"valor", 2}},
                       {{"tipo", 3}, {"tipoCartao", 0}, {"valor", 2}}, {{"tipo", 3}, {"tipoCartao", 1}, {"valor", 1}},
                       {{"tipo", 9}, {"valor", 1}}};
  auto r = Emitir(cfe);
  ASSERT_EQ(r.status, 200) << r.corpo;
  const std::string xml = DecodificarBase64(nlohmann::json::parse(r.corpo)["xml"]);
  const std::pair<int, const char*> esperados[] = {
      {1, "<PISQtde><CST>03</CST><qBCProd>2.0000</qBCProd><vAliqProd>0.0500</vAliqProd></PISQtde>"},
      {1, "<COFINSAliq><CST>01</CST><vBC>2.00</vBC><pCOFINS>0.0760</pCOFINS></COFINSAliq>"},
      {2, "<PISAliq><CST>01</CST><vBC>0.00</vBC><pPIS>0.0000</pPIS></PISAliq>"},
      {3, "<PISOutr><CST>99</CST><vBC>2.00</vBC><pPIS>0.0165</pPIS></PISOutr>"},
      {4, "<PISNT><CST>04</CST></PISNT>"},
      {4, "<COFINSNT><CST>06</CST></COFINSNT>"},
      {5, "<PISSN><CST>49</CST></PISSN>"},
  };
  for (const auto& [n, trecho] : esperados) {
    SCOPED_TRACE(trecho);
    EXPECT_NE(Det(xml, n).find(trecho), std::string::npos) << Det(xml, n);
  }
  // The typed document is all zeros: the customer's CPF, with the cleaned name.
  EXPECT_NE(xml.find("<dest><CPF>12345678909</CPF><xNome>Maria E José</xNome></dest>"), std::string::npos) << xml;
  for (const char* mp : {"<cMP>01</cMP><vMP>2.00</vMP>", "<cMP>02</cMP><vMP>2.00</vMP>", "<cMP>05</cMP><vMP>2.00</vMP>",
                         "<cMP>03</cMP><vMP>2.00</vMP>", "<cMP>04</cMP><vMP>1.00</vMP>", "<cMP>99</cMP><vMP>1.00</vMP>"})
    EXPECT_NE(xml.find(mp), std::string::npos) << mp;

  // Other charges on an item: one "others" payment of the whole CF-e.
  auto outros = Cfe(91);
  outros["itens"][0]["valorOutros"] = 1;
  outros["valor"] = 11;
  outros["pagamentos"] = {{{"tipo", 0}, {"valor", 5}}, {{"tipo", 3}, {"valor", 6}}};
  auto ro = Emitir(outros);
  ASSERT_EQ(ro.status, 200) << ro.corpo;
  const std::string xo = DecodificarBase64(nlohmann::json::parse(ro.corpo)["xml"]);
  EXPECT_NE(xo.find("<pgto><MP><cMP>99</cMP><vMP>11.00</vMP></MP></pgto>"), std::string::npos) << xo;
  EXPECT_NE(xo.find("<dest/>"), std::string::npos);
}

TEST_F(FixtureEmissao, Leiaute008) {
  Config("CFE", "VersaoDadosEnt", "0.08");
  Iniciar();
  auto cfe = Cfe(95);
  cfe["pagamentos"] = {{{"tipo", 3}, {"tipoCartao", 0}, {"valor", 10}}};
  auto r = Emitir(cfe);
  ASSERT_EQ(r.status, 200) << r.corpo;
  const std::string xml = DecodificarBase64(nlohmann::json::parse(r.corpo)["xml"]);
  EXPECT_NE(xml.find("versaoDadosEnt=\"0.08\""), std::string::npos);
  EXPECT_NE(xml.find("<cAdmC>999</cAdmC>"), std::string::npos) << xml;
}

TEST_F(FixtureEmissao, IdentidadesDeTesteComQuelmar) {
  Config("CFE", "QUELMAR", "S");
  Iniciar();
  auto r = Emitir(Cfe(96));
  ASSERT_EQ(r.status, 200) << r.corpo;
  const std::string xml = DecodificarBase64(nlohmann::json::parse(r.corpo)["xml"]);
  EXPECT_NE(xml.find("<ide><CNPJ>11111111111111</CNPJ>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<emit><CNPJ>11111111111111</CNPJ><IE>111111111111</IE>"), std::string::npos) << xml;
}

TEST_F(FixtureEmissao, StatusELogsDoDispositivo) {
  Iniciar();
  ASSERT_EQ(Emitir(Cfe(100)).status, 200);
  auto s = Requisitar("POST", "/cfe/gerastatus?PARAMETRO=1", Cfe(100).dump());
  ASSERT_EQ(s.status, 200) << s.corpo;
  auto caminho = nlohmann::json::parse(s.corpo)["caminho"].get<std::string>();
  EXPECT_EQ(caminho, servico_.Pasta() + "/status.log");
  const std::string status = LerTexto(caminho);
  for (const char* rotulo : {"NSERIE.........: 900004019", "LAN_MAC........: ", "STATUS_LAN.....: ", "NIVEL_BATERIA..: ",
                             "MT_TOTAL.......: ", "MT_USADA.......: ", "DH_ATUAL.......: ", "VER_SB.........: ",
                             "VER_LAYOUT.....: ", "ULTIMO_CFe.....: 35", "LISTA_INICIAL..: ", "LISTA_FINAL....: ",
                             "DH_CFe.........: ", "DH_ULTIMA......: ", "CERT_EMISSAO...: ", "CERT_VENCIMENTO: ",
                             "ESTADO_OPERACAO: 0"})
    EXPECT_NE(status.find(rotulo), std::string::npos) << rotulo << "\n" << status;
  EXPECT_NE(status.find(std::string(68, '-') + "\n"), std::string::npos);

  auto l = Requisitar("PUT", "/cfe/cfelog?PARAMETRO=1", Cfe(100).dump());
  EXPECT_EQ(l.status, 200);
  EXPECT_EQ(l.corpo, "ok");
  EXPECT_NE(LerTexto(servico_.Pasta() + "/SAT.LOG").find("EnviarDadosVenda"), std::string::npos);
}

TEST_F(FixtureEmissao, ExclusaoDoRegistro) {
  Iniciar();
  for (const char* caminho : {"/cfe/cfe", "/cfe/imprimir"}) {
    SCOPED_TRACE(caminho);
    auto r = Requisitar("DELETE", std::string(caminho) + "?EMPRESA=7&USUARIO=ana&PARAMETRO=1", Cfe(110).dump());
    EXPECT_EQ(r.status, 200) << r.corpo;
    EXPECT_EQ(r.corpo, "");
  }
  auto chamadas = Chamadas("/quelmar/cfe/v1/cfe");
  ASSERT_EQ(chamadas.size(), 2u);
  EXPECT_EQ(chamadas[0]["method"], "DELETE");
  EXPECT_NE(chamadas[0]["query"].get<std::string>().find("ID=110&EMPRESA=7&USUARIO=ana"), std::string::npos)
      << chamadas[0].dump();
}

TEST_F(FixtureEmissao, ConfiguracaoIdaEVolta) {
  Iniciar();
  nlohmann::json config = {{"versao", "0.08"},         {"versaoDadosEnt", "0.08"}, {"versaoSB", "20200"},
                           {"ambiente", "2"},          {"modelo", "59"},           {"pastaEnvio", "CFe/Env"},
                           {"pastaVenda", "CFe/Venda"}, {"pastaCancelamento", "CFe/Canc"},
                           {"codigoAtivacao", "87654321"}, {"natureza", "VENDA"}, {"signAc", "ASSINATURA"},
                           {"chaveValidador", "CV"},   {"controleAntiFraude", "S"}, {"chaveRequisicao", "CR"},
                           {"emitirNFCE", "N"},        {"timeOut", 20},          {"pastaEnvioMFE", "in"},
                           {"pastaRespostaMFE", "out"}, {"iCMS", "18"}};
  auto p = Requisitar("POST", "/cfe/cfe?EMPRESA=7", config.dump());
  ASSERT_EQ(p.status, 200) << p.corpo;
  EXPECT_EQ(p.corpo, "");
  auto g = Requisitar("GET", "/cfe/cfe?EMPRESA=7", "x");
  ASSERT_EQ(g.status, 200) << g.corpo;
  auto lido = nlohmann::json::parse(g.corpo);
  config["iCMS"] = "";  // never written
  EXPECT_EQ(lido, config);
  // The other keys of the file stay.
  EXPECT_EQ(LerTexto(servico_.Pasta() + "/CFE.ini").find("DLLSAT") != std::string::npos, true);

  auto vazio = Requisitar("GET", "/cfe/cfe?EMPRESA=7", "");
  EXPECT_EQ(vazio.status, 400);
  EXPECT_EQ(Mensagem(vazio), "Parametros em branco ou não informados: JSON");
}

}  // namespace
}  // namespace zandrino::teste
