// /nfce/emitir, /nfce/consultar and /nfce/cancelar on the real binary
// against sefaz-sim.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "ambiente_nfe.h"
#include "host/settings/settings.h"
#include "proxy_connect.h"

namespace zandrino::teste {
namespace {

using nlohmann::json;

struct Nfce : ::testing::Test {
  AmbienteNfe ambiente;
  void SetUp() override {
    ambiente.IniciarSefaz();
    ambiente.IniciarServico();
  }
  // One sale per fatura: a second request for a sale answers its note.
  httplib::Result Emitir(const std::string& xml, const std::string& uf = "PR", const std::string& fatura = "F1") {
    json corpo = {{"lote_nfce", "17"}, {"xML", xml}, {"fatura", fatura}, {"serie", "1"}, {"tipo", "V"}};
    return ambiente.Post("/nfce/emitir" + Consulta({{"EMPRESA", AmbienteNfe::EmpresaNfce(uf)}}), corpo.dump());
  }
  json Consultar(const std::string& chave) {
    auto r = ambiente.Post("/nfce/consultar" + Consulta({{"CHAVE", chave}}), AmbienteNfe::EmpresaNfce());
    EXPECT_TRUE(r && r->status == 200) << (r ? r->body : "no answer");
    return r ? json::parse(r->body, nullptr, false) : json();
  }
};

TEST_F(Nfce, EmitidaAssinadaComQrCodeEVerificadaPeloXmlsec1) {
  std::string chave;
  auto r = Emitir(NotaNfce("41", "81782249", &chave));
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  auto nota = json::parse(r->body);
  EXPECT_EQ(nota["cod_Status"], 100);
  EXPECT_EQ(nota["motivo"], "Autorizado o uso da NF-e");
  EXPECT_EQ(nota["chave_nfce"], chave);
  EXPECT_EQ(std::string(nota["protocolo_nfce"]).size(), 15u);
  EXPECT_TRUE(nota["emitiuSucesso"]);
  EXPECT_EQ(nota["lote_nfce"], "17");
  EXPECT_EQ(nota["fatura"], "F1");
  EXPECT_EQ(nota["empresa"]["emp_estado"], "PR");
  EXPECT_EQ(nota["msgNfPremia"], 0);
  const std::string xml = nota["xML"];
  EXPECT_NE(xml.find("<qrCode>https://127.0.0.1:"), std::string::npos);
  EXPECT_NE(xml.find("?p=" + chave + "|2|2|1|"), std::string::npos);
  // The signature holds for xmlsec1, independently of our code.
  const std::string arquivo = ambiente.servico.Pasta() + "/emitida.xml";
  { std::ofstream(arquivo) << xml; }
  std::string saida;
  EXPECT_EQ(Executar("xmlsec1 --verify --insecure --id-attr:Id infNFe " + arquivo, &saida), 0) << saida;
  // Sent once, synchronously, with the batch number asked for.
  auto chamadas = ambiente.ChamadasSefaz();
  ASSERT_EQ(chamadas.size(), 1u);
  EXPECT_EQ(chamadas[0]["servico"], "NFeAutorizacao4");
  EXPECT_NE(std::string(chamadas[0]["pedido"]).find("<idLote>17</idLote><indSinc>1</indSinc>"), std::string::npos);
  // Saved by the library.
  EXPECT_TRUE(std::filesystem::exists(ambiente.pastaXml + "/" + chave + "-procNFe.xml"));
}

// Connections to SEFAZ are kept open between calls; a kept connection must
// never carry another company's certificate.
TEST_F(Nfce, ConexaoMantidaNaoServeAOutroCertificado) {
  const std::string base = ambiente.servico.Pasta() + "/outra";
  std::string saida;
  ASSERT_EQ(Executar("openssl req -x509 -newkey rsa:2048 -nodes -days 30 -keyout " + base + ".key -out " + base +
                         ".pem -subj '/C=BR/O=ICP-Brasil/OU=Certificado PJ A1/CN=OUTRA EMPRESA LTDA:11222333000181'"
                         " && openssl pkcs12 -export -in " + base + ".pem -inkey " + base + ".key -out " + base +
                         ".pfx -passout pass:segredo",
                     &saida),
            0)
      << saida;
  ambiente.InstalarCertificado(base + ".pfx", "outra.pfx", "segredo");
  auto emitir = [&](const std::string& cNF, const std::string& certificado) {
    json corpo = {{"lote_nfce", "17"}, {"xML", NfceUnica(cNF)}, {"fatura", "F" + cNF}, {"serie", "1"}, {"tipo", "V"}};
    auto r = ambiente.Post("/nfce/emitir" + Consulta({{"EMPRESA", AmbienteNfe::EmpresaNfce("PR", certificado)}}),
                           corpo.dump());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << r->body;
  };
  emitir("10000001", kEmpresaCert);
  emitir("10000002", "OUTRA EMPRESA LTDA:11222333000181");
  emitir("10000003", kEmpresaCert);
  auto chamadas = ambiente.ChamadasSefaz();
  ASSERT_EQ(chamadas.size(), 3u);
  const char* esperados[] = {"EMPRESA TESTE LTDA", "OUTRA EMPRESA LTDA", "EMPRESA TESTE LTDA"};
  for (size_t i = 0; i < 3; ++i)
    EXPECT_NE(std::string(chamadas[i]["cliente"]).find(esperados[i]), std::string::npos) << chamadas[i]["cliente"];
}

// The shop's proxy (quelmar.ini, section Proxy, read at start) carries the
// calls to SEFAZ, with its credentials.
TEST(NfceProxy, ChamadasPassamPeloProxyDaLoja) {
  ProxyConnect proxy;
  AmbienteNfe ambiente;
  ambiente.IniciarSefaz();
  const std::string quelmar = ambiente.servico.Pasta() + "/quelmar.ini";
  zandrino::GravarIni("Proxy", "servidor", "127.0.0.1", quelmar);
  zandrino::GravarIni("Proxy", "porta", std::to_string(proxy.Porta()), quelmar);
  zandrino::GravarIni("Proxy", "usuario", "loja", quelmar);
  zandrino::GravarIni("Proxy", "senha", "s3nha", quelmar);
  ambiente.IniciarServico();
  json corpo = {{"lote_nfce", "17"}, {"xML", NotaNfce("41", "20000001")}, {"fatura", "F1"}, {"serie", "1"}, {"tipo", "V"}};
  auto r = ambiente.Post("/nfce/emitir" + Consulta({{"EMPRESA", AmbienteNfe::EmpresaNfce()}}), corpo.dump());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200) << r->body;
  auto tuneis = proxy.Tuneis();
  ASSERT_EQ(tuneis.size(), 1u);
  EXPECT_EQ(tuneis[0].destino, "127.0.0.1:" + ambiente.PortaSefaz());
  EXPECT_EQ(tuneis[0].autorizacao, "Basic bG9qYTpzM25oYQ==");  // loja:s3nha
}

// Ambiente=1 takes the production section of the table; anything else the
// homologation one. Here the homologation addresses lead nowhere.
TEST_F(Nfce, ProducaoUsaASecaoDeProducaoDaTabela) {
  const std::string arquivo = ambiente.servico.Pasta() + "/servicos-nfe.ini";
  std::string tabela = LerTexto(arquivo);
  const size_t inicio = tabela.find("[PR-2-65]");
  ASSERT_NE(inicio, std::string::npos);
  const size_t fim = tabela.find("\n[", inicio + 1);
  std::string secao = tabela.substr(inicio, fim - inicio);
  secao = std::regex_replace(secao, std::regex("https://127\\.0\\.0\\.1:[0-9]+"), "https://127.0.0.1:9");
  tabela.replace(inicio, fim - inicio, secao);
  { std::ofstream(arquivo, std::ios::trunc) << tabela; }
  struct Caso {
    const char* ambiente;
    int status;
  } casos[] = {{"1", 200}, {"2", 400}, {"", 400}};
  int cNF = 30000001;
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string("Ambiente=") + c.ambiente);
    ambiente.Nfce("Ambiente", c.ambiente);
    auto r = Emitir(NotaNfce("41", std::to_string(cNF)), "PR", "F" + std::to_string(cNF));
    ++cNF;
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status) << r->body;
    if (c.status == 400) EXPECT_NE(r->body.find("127.0.0.1:9"), std::string::npos) << r->body;
  }
}

// A key SEFAZ authorised is never sent again: another request with it (even
// for another sale) gets the journal's answer. The same number under another
// key is SEFAZ's 539, with the earlier protocol.
TEST_F(Nfce, MesmaChaveNaoEReenviadaEMesmoNumeroDa539) {
  std::string chave;
  auto primeira = Emitir(NotaNfce("41", "81782249", &chave));
  ASSERT_EQ(primeira->status, 200);
  auto repetida = Emitir(NotaNfce("41", "81782249"), "PR", "F2");
  ASSERT_TRUE(repetida);
  ASSERT_EQ(repetida->status, 200) << repetida->body;
  EXPECT_EQ(json::parse(repetida->body)["cod_Status"], 100);
  EXPECT_EQ(json::parse(repetida->body)["protocolo_nfce"], json::parse(primeira->body)["protocolo_nfce"]);
  EXPECT_EQ(ambiente.ChamadasDaChave("NFeAutorizacao4", chave), 1);
  auto outraChave = Emitir(NotaNfce("41", "11112222"), "PR", "F3");
  ASSERT_TRUE(outraChave);
  ASSERT_EQ(outraChave->status, 200) << outraChave->body;
  EXPECT_EQ(json::parse(outraChave->body)["cod_Status"], 539);
}

TEST_F(Nfce, UsoDenegadoEDigitoErradoDaChave) {
  struct Caso {
    const char* nome;
    std::string xml;
    int status;
    std::string esperado;  // cod_Status (200) or start of the message (400)
  };
  std::string errada = NotaNfce("41", "81782249");
  errada = std::regex_replace(errada, std::regex("<cDV>([0-9])</cDV>"), "<cDV>X</cDV>");
  std::string chave;
  NotaNfce("41", "81782249", &chave);
  const char dv = chave.back() == '9' ? '0' : static_cast<char>(chave.back() + 1);
  errada = std::regex_replace(errada, std::regex(chave), chave.substr(0, 43) + dv);
  errada = std::regex_replace(errada, std::regex("<cDV>X</cDV>"), std::string("<cDV>") + dv + "</cDV>");
  const Caso casos[] = {
      {"destinatário irregular: 302 com protocolo", std::regex_replace(NotaNfce("41", "12121212"),
                                                                       std::regex("<CNPJ>10422724000187</CNPJ>"),
                                                                       "<CNPJ>99922724000187</CNPJ>"),
       200, "302"},
      // Checked here, before anything is signed or sent.
      {"dígito verificador errado", errada, 400, "Dígito verificador da chave de acesso inválido: NFe"},
  };
  int venda = 0;
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    auto r = Emitir(caso.xml, "PR", "F" + std::to_string(++venda));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, caso.status) << r->body;
    if (caso.status == 200) {
      auto nota = json::parse(r->body);
      EXPECT_EQ(std::to_string(int(nota["cod_Status"])), caso.esperado);
      EXPECT_FALSE(std::string(nota["protocolo_nfce"]).empty());
    } else {
      EXPECT_EQ(r->body.rfind(caso.esperado, 0), 0u) << r->body;
    }
  }
  EXPECT_EQ(ambiente.ChamadasSefaz().size(), 1u);
}

TEST_F(Nfce, AssincronaPassaPor103e105ENoMSTrazAsDezenas) {
  ambiente.Nfce("Sincrono", "N");
  std::string chave;
  auto r = Emitir(NotaNfce("50", "81782249", &chave), "MS");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  auto nota = json::parse(r->body);
  EXPECT_EQ(nota["cod_Status"], 100);
  EXPECT_FALSE(std::string(nota["recibo_nfce"]).empty());
  EXPECT_EQ(nota["msgNfPremia"], 200);
  EXPECT_EQ(nota["dezenasNfPremia"], "Dezenas NF Premiada: 07 13 21");
  std::vector<std::pair<std::string, int>> vistos;
  for (const auto& c : ambiente.ChamadasSefaz()) vistos.emplace_back(c["servico"], c["cStat"]);
  std::vector<std::pair<std::string, int>> esperados = {
      {"NFeAutorizacao4", 103}, {"NFeRetAutorizacao4", 105}, {"NFeRetAutorizacao4", 104}};
  EXPECT_EQ(vistos, esperados);
}

TEST_F(Nfce, ConsultaPorChave) {
  std::string chave;
  auto emitida = json::parse(Emitir(NotaNfce("41", "81782249", &chave))->body);
  auto consulta = Consultar(chave);
  EXPECT_EQ(consulta["cStat"], 100);
  EXPECT_EQ(consulta["protocolo"], emitida["protocolo_nfce"]);
  EXPECT_NE(consulta["dhRecbto"], "1899-12-30T00:00:00.000Z");
  EXPECT_EQ(consulta["sRet"], "");
  EXPECT_NE(std::string(consulta["xml"]).find("<retConsSitNFe"), std::string::npos);
  auto desconhecida = Consultar("41200323285089000185650010000099991999999990");
  EXPECT_EQ(desconhecida["cStat"], 217);
}

// Accepted out of time (155) is success for an NF-e, not for an NFC-e.
TEST_F(Nfce, CancelamentoForaDePrazoNaoServe) {
  std::string chave;
  auto emitida = json::parse(Emitir(NotaNfce("41", "81782249", &chave))->body);
  ambiente.ModoSefaz(R"({"modo":"normal","foraDePrazo":true})");
  auto r = ambiente.Post("/nfce/cancelar" + Consulta({{"INFEMPRESA", AmbienteNfe::EmpresaNfce()},
                                                      {"JUSTIFICATIVA", "Cliente desistiu da compra"},
                                                      {"IMPRESSO", "N"},
                                                      {"CHAVE_NFCE", chave},
                                                      {"LOTE_NFCE", "5"},
                                                      {"PROTOCOLO_NFCE", emitida["protocolo_nfce"]}}),
                         std::string(Consultar(chave)["xml"]));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 400);
  EXPECT_EQ(r->body.rfind("Ocorreu o seguinte erro ao cancelar a nota fiscal eletrônica:\r\nCódigo:155\r\n", 0), 0u)
      << r->body;
}

// Whether a note can be cancelled is SEFAZ's answer to a query of the key;
// the XML the page sends along does not count.
TEST_F(Nfce, CancelamentoRegrasDaDecisaoEDoMotivo) {
  std::string chave;
  auto emitida = json::parse(Emitir(NotaNfce("41", "81782249", &chave))->body);
  const std::string protocolo = emitida["protocolo_nfce"];
  const std::string xmlAutorizada = Consultar(chave)["xml"];
  const std::string desconhecida = "41200323285089000185650010000099991999999990";
  auto cancelar = [&](const std::string& impresso, const std::string& justificativa, const std::string& xml,
                      const std::string& qual) {
    return ambiente.Post("/nfce/cancelar" + Consulta({{"INFEMPRESA", AmbienteNfe::EmpresaNfce()},
                                                      {"USUARIO", "ana"},
                                                      {"JUSTIFICATIVA", justificativa},
                                                      {"IMPRESSO", impresso},
                                                      {"CHAVE_NFCE", qual},
                                                      {"LOTE_NFCE", "5"},
                                                      {"PROTOCOLO_NFCE", protocolo},
                                                      {"SERIE", "1"},
                                                      {"FATURA", "F1"}}),
                         xml);
  };
  const std::string boa = "Cliente desistiu da compra";
  struct Caso {
    const char* nome;
    std::string impresso, justificativa, xml, chave;
    int status;
    std::string corpo;  // start of the body (400)
    int cStat;          // of the final query (200)
  };
  const std::string xml217 = "<retConsSitNFe><cStat>217</cStat><xMotivo>Rejeição: NF-e não consta</xMotivo></retConsSitNFe>";
  const Caso casos[] = {
      {"já cancelada", "C", boa, xmlAutorizada, chave, 400, "Esta nota fiscal já está cancelada.", 0},
      {"denegada: nada enviado", "D", boa, xmlAutorizada, chave, 200, "", 100},
      {"SEFAZ não conhece a chave (217), o corpo diz autorizada: nada enviado", "N", boa, xmlAutorizada, desconhecida,
       200, "", 217},
      {"motivo com 14", "N", "Cliente desist", xml217, chave, 400, "Justificativa deve ter no mínimo 15 caracteres.", 0},
      {"motivo com ç", "N", "Cliente desistiu da compraç", xmlAutorizada, chave, 400,
       "Justificativa não pode ter caracteres especiais. Ex:(ç#^$´~).", 0},
      {"motivo com #", "N", "Cliente desistiu #1 compra", xmlAutorizada, chave, 400,
       "Justificativa não pode ter caracteres especiais", 0},
      {"motivo vazio", "N", "   ", xmlAutorizada, chave, 400, "Justificativa não informada", 0},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    auto r = cancelar(caso.impresso, caso.justificativa, caso.xml, caso.chave);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, caso.status) << r->body;
    if (caso.status == 400) EXPECT_EQ(r->body.rfind(caso.corpo, 0), 0u) << r->body;
    if (caso.status == 200) EXPECT_EQ(json::parse(r->body)["cStat"], caso.cStat);
  }
  for (const auto& c : ambiente.ChamadasSefaz()) EXPECT_NE(c["servico"], "NFeRecepcaoEvento4");
  // "$" and "%" are allowed; the body claims 217, SEFAZ says authorised: cancelled,
  // the final query says so and the files are tidied.
  auto r = cancelar("N", "Valor de R$ 10 errado em 10%", xml217, chave);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(json::parse(r->body)["cStat"], 101);
  EXPECT_TRUE(std::filesystem::exists(ambiente.pastaXml + "/XML/Can" + chave + ".xml"));
  EXPECT_TRUE(std::filesystem::exists(ambiente.pastaXml + "/XML/" + chave + "-caneve.xml"));
  EXPECT_FALSE(std::filesystem::exists(ambiente.pastaXml + "/" + chave + "11011101-procEventoNFe.xml"));
  // The event's signature holds for xmlsec1 too.
  std::string saida;
  EXPECT_EQ(Executar("xmlsec1 --verify --insecure --id-attr:Id infEvento " + ambiente.pastaXml + "/XML/Can" + chave +
                         ".xml",
                     &saida),
            0)
      << saida;
  // Again, with the authorised XML in the body: SEFAZ says cancelled (101), so
  // nothing is sent.
  const size_t eventos = ambiente.ChamadasSefaz().size();
  auto repetido = cancelar("N", boa, xmlAutorizada, chave);
  ASSERT_TRUE(repetido);
  EXPECT_EQ(repetido->status, 400);
  EXPECT_EQ(repetido->body, "Impossível cancelar a Nota Fiscal, motivo: 101 - Cancelamento de NF-e homologado");
  auto chamadas = ambiente.ChamadasSefaz();
  EXPECT_EQ(chamadas.size(), eventos + 1);
  EXPECT_EQ(chamadas.back()["servico"], "NFeConsultaProtocolo4");
}

}  // namespace
}  // namespace zandrino::teste
