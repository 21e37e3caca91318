// What must never happen to a note, through the real binary against
// sefaz-sim: a file written outside its folder, an outcome lost to a time-out,
// a dropped answer or a crash, a second note for one sale, a procNFe that is
// not the note's own authorisation.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <regex>

#include "ambiente_nfe.h"
#include "host/settings/settings.h"

namespace zandrino::teste {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

struct Garantias : ::testing::Test {
  AmbienteNfe ambiente;
  void SetUp() override {
    ambiente.IniciarSefaz();
    ambiente.IniciarServico();
  }
  httplib::Result Emitir(const std::string& xml, const std::string& fatura = "",
                         const std::string& empresa = AmbienteNfe::EmpresaNfce()) {
    json corpo = {{"lote_nfce", "7"}, {"xML", xml}, {"fatura", fatura}, {"serie", "1"}, {"tipo", "V"}};
    return ambiente.Post("/nfce/emitir" + Consulta({{"EMPRESA", empresa}}), corpo.dump());
  }
  httplib::Result Gerar(const std::string& xml, const std::string& empresa = AmbienteNfe::EmpresaNfe()) {
    return ambiente.Post("/nfe/gerar" + Consulta({{"CLASSEEMPRESA", empresa}, {"LOTE", "3"}}), xml);
  }
  // Every file below the test's folder whose name contains `trecho`.
  std::vector<std::string> ArquivosCom(const std::string& trecho) {
    std::vector<std::string> achados;
    for (const auto& item : fs::recursive_directory_iterator(ambiente.servico.Pasta()))
      if (item.path().filename().string().find(trecho) != std::string::npos) achados.push_back(item.path().string());
    return achados;
  }
};

// The note's Id names its files: only "NFe" and the 44 digits the note's own
// fields make are accepted, before anything is signed or saved.
TEST_F(Garantias, IdQueNaoEAChaveDaNotaNaoNomeiaArquivo) {
  std::string chave;
  const std::string nfce = NotaNfce("41", "81782249", &chave);
  const std::string nfe = NotaNfe();
  std::smatch achado;
  std::regex_search(nfe, achado, std::regex("Id=\"(NFe[0-9]{44})\""));
  const std::string idNfe = achado[1].str();
  auto trocarId = [](const std::string& xml, const std::string& id) {
    return std::regex_replace(xml, std::regex("Id=\"NFe[0-9]{44}\""), "Id=\"" + id + "\"");
  };
  // Same fields, another cNF in the Id (check digit recomputed).
  std::string outra;
  NotaNfce("41", "11112222", &outra);
  struct Caso {
    const char* nome;
    std::string xml;
    bool nfce;
    std::string inicio;
  };
  const std::string fora = "NFe../fora";
  const std::string absoluto = "NFe" + ambiente.servico.Pasta() + "/absoluto";
  // The QR code wants 44 characters after "NFe": paths of that length.
  auto com44 = [](std::string id) { return id.size() < 47 ? id + std::string(47 - id.size(), 'x') : id; };
  const Caso casos[] = {
      {"NFC-e: ../ no Id", trocarId(nfce, com44(fora)), true, "Id da NF-e inválido"},
      {"NFC-e: caminho absoluto no Id", trocarId(nfce, com44(absoluto)), true, "Id da NF-e inválido"},
      {"NF-e: ../ no Id", trocarId(nfe, fora), false, "Id da NF-e inválido"},
      {"NF-e: caminho absoluto no Id", trocarId(nfe, absoluto), false, "Id da NF-e inválido"},
      {"NFC-e: Id de outra nota do mesmo emitente", trocarId(nfce, "NFe" + outra), true,
       "Chave de acesso do Id não confere com o campo cNF da nota: NFe" + outra},
      {"NF-e: Id com o mês errado", trocarId(nfe, idNfe.substr(0, 7) + "10" + idNfe.substr(9)), false,
       "Chave de acesso do Id não confere com o campo dhEmi (ano e mês) da nota"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    auto r = caso.nfce ? Emitir(caso.xml) : Gerar(caso.xml);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
    EXPECT_EQ(r->body.rfind(caso.inicio, 0), 0u) << r->body;
  }
  EXPECT_TRUE(ArquivosCom("fora").empty());
  EXPECT_TRUE(ArquivosCom("absoluto").empty());
  EXPECT_FALSE(fs::exists(ambiente.pastaXml + "/" + outra + "-nfe.xml"));
  EXPECT_TRUE(ambiente.ChamadasSefaz().empty());
}

// emp_pat names NFE<emp_pat>.ini and NFCE<emp_pat>.ini: a code that would
// leave the program folder is refused, as the CF-e refuses its own.
TEST_F(Garantias, CodigoDeEmpresaQueSaiDaPastaERecusado) {
  // A settings file an outside value could reach: NFCE/../sub/1.ini.
  fs::create_directories(ambiente.servico.Pasta() + "/NFCE");
  fs::create_directories(ambiente.servico.Pasta() + "/NFE");
  fs::create_directories(ambiente.servico.Pasta() + "/sub");
  for (const char* secao : {"NFCE", "NFe"}) {
    zandrino::GravarIni(secao, "DiretorioLog", ambiente.servico.Pasta() + "/alheio", ambiente.servico.Pasta() + "/sub/1.ini");
    zandrino::GravarIni(secao, "IdCSC", "000001", ambiente.servico.Pasta() + "/sub/1.ini");
    zandrino::GravarIni(secao, "CSC", "0123456789ABCDEF", ambiente.servico.Pasta() + "/sub/1.ini");
  }
  for (const std::string codigo : {"/../sub/1", "../x", "1\\..\\x", "1 2"}) {
    SCOPED_TRACE(codigo);
    json empresa = json::parse(AmbienteNfe::EmpresaNfce());
    empresa["emp_pat"] = codigo;
    auto r = Emitir(NotaNfce("41", "81782249"), "", empresa.dump());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
    EXPECT_EQ(r->body, "Código de empresa inválido: " + codigo);
    json empresaNfe = json::parse(AmbienteNfe::EmpresaNfe());
    empresaNfe["emp_pat"] = codigo;
    r = Gerar(NotaNfe(), empresaNfe.dump());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
    EXPECT_EQ(r->body, "Código de empresa inválido: " + codigo);
  }
  EXPECT_FALSE(fs::exists(ambiente.servico.Pasta() + "/alheio"));
  EXPECT_TRUE(ambiente.ChamadasSefaz().empty());
}

// SEFAZ authorises, then its answer is lost (connection dropped, or late past
// the time-out): the key is asked about and the note answered as authorised.
TEST_F(Garantias, RespostaPerdidaDepoisDeAutorizarEAutorizada) {
  ambiente.Nfce("TimeOut", "2000");
  ambiente.Nfe("TimeOut", "2000");
  struct Caso {
    const char* nome;
    const char* modo;
    bool nfce;
    std::string cNF;
  };
  const Caso casos[] = {
      {"NFC-e, conexão caída", R"({"modo":"perdida"})", true, "40000001"},
      {"NFC-e, resposta depois do time-out", R"({"modo":"atrasada","atrasoMs":3500})", true, "40000002"},
      {"NF-e, conexão caída", R"({"modo":"perdida"})", false, "40000003"},
      {"NF-e, resposta depois do time-out", R"({"modo":"atrasada","atrasoMs":3500})", false, "40000004"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    ambiente.ModoSefaz(caso.modo);
    std::string chave;
    auto r = caso.nfce ? Emitir(NfceUnica(caso.cNF, &chave)) : Gerar(NotaNfeCnf(caso.cNF, &chave));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
    auto nota = json::parse(r->body);
    if (caso.nfce) {
      EXPECT_EQ(nota["cod_Status"], 100);
      EXPECT_TRUE(nota["emitiuSucesso"]);
      EXPECT_EQ(nota["chave_nfce"], chave);
      EXPECT_EQ(std::string(nota["protocolo_nfce"]).size(), 15u);
    } else {
      EXPECT_EQ(nota["cSat"], "100");
      EXPECT_EQ(nota["chaveNFe"], chave);
      EXPECT_EQ(std::string(nota["protocolo"]).size(), 15u);
    }
    EXPECT_EQ(Ocorrencias(LerTexto(ambiente.ProcNfe(chave)), "<protNFe"), 1);
    EXPECT_EQ(ambiente.ChamadasDaChave("NFeAutorizacao4", chave), 1);
    EXPECT_GE(ambiente.ChamadasDaChave("NFeConsultaProtocolo4", chave), 1);
    // The pending record goes once the outcome is on the disk (the next pass).
    EXPECT_TRUE(Aguardar([&] { return !fs::exists(ambiente.Pendente(chave)); }));
  }
}

// 204 (the key is already authorised) and 539 (its number under another key):
// the route answers as it always did, and the key's own status is asked, so
// that an authorised note gets its procNFe and nothing else does.
TEST_F(Garantias, DuplicidadesAcertamOsArquivosSemMudarAResposta) {
  std::string chave;
  ambiente.ModoSefaz(R"({"modo":"duplicidade"})");
  auto r = Emitir(NotaNfce("41", "50000001", &chave));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 400);
  EXPECT_EQ(r->body.rfind("Inconsistência: 204-Rejeição: Duplicidade de NF-e [nProt:", 0), 0u) << r->body;
  const std::string proc = LerTexto(ambiente.ProcNfe(chave));
  EXPECT_EQ(Ocorrencias(proc, "<protNFe"), 1) << proc;
  EXPECT_NE(proc.find("<cStat>100</cStat>"), std::string::npos) << proc;
  EXPECT_EQ(ambiente.ChamadasDaChave("NFeConsultaProtocolo4", chave), 1);

  // 539 from the rules: the same number (the fixture's) under another key.
  ambiente.ModoSefaz(R"({"modo":"normal"})");
  std::string segunda;
  r = Emitir(NotaNfce("41", "11112222", &segunda));
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(json::parse(r->body)["cod_Status"], 539);
  EXPECT_FALSE(fs::exists(ambiente.ProcNfe(segunda)));
  // 539 by switch, for an NF-e.
  ambiente.ModoSefaz(R"({"modo":"539"})");
  std::string nfe;
  r = Gerar(NotaNfeCnf("50000002", &nfe));
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(json::parse(r->body)["cSat"], "539");
  EXPECT_FALSE(fs::exists(ambiente.ProcNfe(nfe)));
  EXPECT_EQ(ambiente.ChamadasDaChave("NFeConsultaProtocolo4", nfe), 1);
}

// A protocol that names another key is not this note's: an error, no procNFe;
// the key is asked about before anything is sent again.
TEST_F(Garantias, ProtocoloDeOutraChaveEErro) {
  std::string chave;
  const std::string xml = NfceUnica("60000001", &chave);
  ambiente.ModoSefaz(R"({"modo":"outraChave"})");
  auto r = Emitir(xml, "V60");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 400);
  EXPECT_EQ(r->body.rfind("A SEFAZ devolveu o protocolo de outra chave de acesso (", 0), 0u) << r->body;
  EXPECT_FALSE(fs::exists(ambiente.ProcNfe(chave)));
  EXPECT_TRUE(fs::exists(ambiente.Pendente(chave)));
  // The same sale again: the key is queried (SEFAZ did authorise it), not sent.
  ambiente.ModoSefaz(R"({"modo":"normal"})");
  r = Emitir(xml, "V60");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(json::parse(r->body)["cod_Status"], 100);
  EXPECT_EQ(Ocorrencias(LerTexto(ambiente.ProcNfe(chave)), "<protNFe"), 1);
  EXPECT_EQ(ambiente.ChamadasDaChave("NFeAutorizacao4", chave), 1);
}

// The service is killed while SEFAZ works on the batch, and started again:
// the sale's note ends authorised, saved once, sent once.
TEST_F(Garantias, ServicoMortoNoMeioDaChamadaEReiniciado) {
  std::string chave;
  const std::string xml = NfceUnica("70000001", &chave);
  ambiente.ModoSefaz(R"({"modo":"lento","atrasoMs":2500})");
  auto emCurso = std::async(std::launch::async, [&] { return Emitir(xml, "V70"); });
  // Killed once the batch is with SEFAZ (received, still being worked on).
  ASSERT_TRUE(Aguardar([&] { return fs::exists(ambiente.Pendente(chave)) && ambiente.RecebidasSefaz() >= 1; }));
  ASSERT_EQ(kill(ambiente.servico.PidServico(), SIGKILL), 0);
  ASSERT_TRUE(Aguardar([&] { return !ambiente.servico.ServicoRodando(); }));
  EXPECT_FALSE(emCurso.get());
  // SEFAZ finishes the batch with nobody listening.
  ASSERT_TRUE(Aguardar([&] { return ambiente.ChamadasDaChave("NFeAutorizacao4", chave) == 1; }));
  ambiente.ModoSefaz(R"({"modo":"normal"})");
  ambiente.IniciarServico();
  auto r = Emitir(xml, "V70");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  auto nota = json::parse(r->body);
  EXPECT_EQ(nota["cod_Status"], 100);
  EXPECT_EQ(nota["chave_nfce"], chave);
  EXPECT_TRUE(nota["emitiuSucesso"]);
  EXPECT_EQ(ArquivosCom(chave + "-procNFe.xml").size(), 1u);
  EXPECT_EQ(Ocorrencias(LerTexto(ambiente.ProcNfe(chave)), "<protNFe"), 1);
  EXPECT_EQ(ambiente.ChamadasDaChave("NFeAutorizacao4", chave), 1);
  EXPECT_TRUE(Aguardar([&] { return !fs::exists(ambiente.Pendente(chave)); }));
}

// A note left without outcome (SEFAZ too slow for the send and for the query)
// is settled by the next request that reaches SEFAZ, whatever sale it is for.
TEST_F(Garantias, NotaSemDesfechoEAcertadaNoPedidoSeguinte) {
  ambiente.Nfce("TimeOut", "1000");
  ambiente.ModoSefaz(R"({"modo":"lento","atrasoMs":1800})");
  std::string primeira;
  auto r = Emitir(NfceUnica("80000001", &primeira), "V80");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 400);
  EXPECT_NE(r->body.find("A situação da nota será consultada na SEFAZ antes de qualquer novo envio"),
            std::string::npos)
      << r->body;
  EXPECT_TRUE(fs::exists(ambiente.Pendente(primeira)));
  EXPECT_FALSE(fs::exists(ambiente.ProcNfe(primeira)));
  ASSERT_TRUE(Aguardar([&] { return ambiente.ChamadasDaChave("NFeAutorizacao4", primeira) == 1; }));
  ambiente.ModoSefaz(R"({"modo":"normal"})");
  ASSERT_EQ(Emitir(NfceUnica("80000002"), "V81")->status, 200);
  EXPECT_EQ(Ocorrencias(LerTexto(ambiente.ProcNfe(primeira)), "<protNFe"), 1);
  EXPECT_TRUE(Aguardar([&] { return !fs::exists(ambiente.Pendente(primeira)); }));
  EXPECT_EQ(ambiente.ChamadasDaChave("NFeAutorizacao4", primeira), 1);
}

// One NFC-e per sale: a second request answers the sale's note; after a
// rejection or a cancellation, a new note may go.
TEST_F(Garantias, UmaNfcePorVenda) {
  std::string primeira, segunda;
  auto r = Emitir(NfceUnica("90000001", &primeira), "V90");
  ASSERT_EQ(r->status, 200) << r->body;
  const auto autorizada = json::parse(r->body);
  // The page sends the sale again, with a note made anew (another cNF).
  r = Emitir(NfceUnica("90000002", &segunda), "V90");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  auto repetida = json::parse(r->body);
  EXPECT_EQ(repetida["chave_nfce"], primeira);
  EXPECT_EQ(repetida["protocolo_nfce"], autorizada["protocolo_nfce"]);
  EXPECT_EQ(repetida["cod_Status"], 100);
  EXPECT_EQ(repetida["xML"], autorizada["xML"]);
  EXPECT_EQ(ambiente.ChamadasDaChave("NFeAutorizacao4", segunda), 0);
  // Another series is another sale.
  json outraSerie = {{"lote_nfce", "7"}, {"xML", NfceUnica("90000003")}, {"fatura", "V90"}, {"serie", "2"}};
  r = ambiente.Post("/nfce/emitir" + Consulta({{"EMPRESA", AmbienteNfe::EmpresaNfce()}}), outraSerie.dump());
  ASSERT_EQ(r->status, 200) << r->body;
  EXPECT_NE(json::parse(r->body)["chave_nfce"], primeira);

  // Cancelled: the sale may have a new note.
  r = ambiente.Post("/nfce/cancelar" + Consulta({{"INFEMPRESA", AmbienteNfe::EmpresaNfce()},
                                                 {"JUSTIFICATIVA", "Cliente desistiu da compra"},
                                                 {"IMPRESSO", "N"},
                                                 {"CHAVE_NFCE", primeira},
                                                 {"LOTE_NFCE", "5"},
                                                 {"PROTOCOLO_NFCE", autorizada["protocolo_nfce"]}}),
                    "");
  ASSERT_EQ(r->status, 200) << r->body;
  r = Emitir(NfceUnica("90000004", &segunda), "V90");
  ASSERT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(json::parse(r->body)["chave_nfce"], segunda);
  EXPECT_EQ(ambiente.ChamadasDaChave("NFeAutorizacao4", segunda), 1);

  // Rejected: likewise.
  ambiente.ModoSefaz(R"({"modo":"999"})");
  std::string rejeitada;
  r = Emitir(NfceUnica("91000001", &rejeitada), "V91");
  EXPECT_EQ(r->status, 400);
  ambiente.ModoSefaz(R"({"modo":"normal"})");
  r = Emitir(NfceUnica("91000002", &segunda), "V91");
  ASSERT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(json::parse(r->body)["chave_nfce"], segunda);
}

// Technical responsible: a non-zero emp_csrt_id fills idCSRT and hashCSRT
// (Base64 of SHA-1 of the CSRT followed by the key); the CSRT is never logged.
TEST_F(Garantias, ResponsavelTecnicoComCsrt) {
  const std::string csrt = "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO";
  std::string chave;
  std::string xml = NotaNfeCnf("12300001", &chave);
  xml = std::regex_replace(xml, std::regex("</infNFe>"),
                           "<infRespTec><CNPJ>25447784000121</CNPJ><xContato>SUPORTE</xContato>"
                           "<email>suporte@exemplo.com.br</email><fone>4436426822</fone></infRespTec></infNFe>");
  json empresa = json::parse(AmbienteNfe::EmpresaNfe());
  empresa["emp_csrt_id"] = "1";
  empresa["emp_csrt"] = csrt;
  auto r = Gerar(xml, empresa.dump());
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(json::parse(r->body)["cSat"], "100");
  std::string esperado;
  ASSERT_EQ(Executar("printf '%s' '" + csrt + chave + "' | openssl sha1 -binary | base64", &esperado), 0);
  esperado.erase(esperado.find_last_not_of("\n") + 1);
  std::string enviado;
  for (const auto& c : ambiente.ChamadasSefaz())
    if (c["servico"] == "NFeAutorizacao4") enviado = c["pedido"];
  EXPECT_NE(enviado.find("<fone>4436426822</fone><idCSRT>01</idCSRT><hashCSRT>" + esperado + "</hashCSRT>"),
            std::string::npos)
      << enviado;
  // emp_csrt_id "0": nothing filled.
  empresa["emp_csrt_id"] = "0";
  std::string outra;
  r = Gerar(std::regex_replace(NotaNfeCnf("12300002", &outra), std::regex("</infNFe>"),
                               "<infRespTec><CNPJ>25447784000121</CNPJ><xContato>SUPORTE</xContato>"
                               "<email>suporte@exemplo.com.br</email><fone>4436426822</fone></infRespTec></infNFe>"),
            empresa.dump());
  ASSERT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(ambiente.ChamadasSefaz().back()["pedido"].get<std::string>().find("idCSRT"), std::string::npos);
  // The CSRT itself goes nowhere: not in the journal, the saved XML, the
  // error log or the service's output. (The access log's request line is the
  // host's, and carries the query as the page sent it.)
  for (const auto& item : fs::recursive_directory_iterator(ambiente.servico.Pasta()))
    if (item.is_regular_file() && item.path().string().find("/log_zandrino/") == std::string::npos)
      EXPECT_EQ(LerTexto(item.path().string()).find(csrt), std::string::npos) << item.path();
  EXPECT_EQ(ambiente.servico.SaidaServico().find(csrt), std::string::npos);
}

}  // namespace
}  // namespace zandrino::teste
