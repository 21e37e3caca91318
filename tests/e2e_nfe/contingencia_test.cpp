// Contingency notes through the real binary against sefaz-sim: valid for the
// sale at once, kept on disk, and sent to SEFAZ, unchanged, once it answers;
// notes left unsettled by a crash are settled when the service starts.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <future>
#include <regex>

#include "ambiente_nfe.h"

namespace zandrino::teste {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

struct Contingencia : ::testing::Test {
  AmbienteNfe ambiente;
  void SetUp() override {
    ambiente.IniciarSefaz();
    ambiente.IniciarServico();
  }
  httplib::Result Emitir(const std::string& xml, const std::string& fatura) {
    json corpo = {{"lote_nfce", "7"}, {"xML", xml}, {"fatura", fatura}, {"serie", "1"}, {"tipo", "V"}};
    return ambiente.Post("/nfce/emitir" + Consulta({{"EMPRESA", AmbienteNfe::EmpresaNfce()}}), corpo.dump());
  }
  httplib::Result Gerar(const std::string& xml) {
    return ambiente.Post("/nfe/gerar" + Consulta({{"CLASSEEMPRESA", AmbienteNfe::EmpresaNfe()}, {"LOTE", "3"}}), xml);
  }
  void Matar() {
    ASSERT_EQ(kill(ambiente.servico.PidServico(), SIGKILL), 0);
    ASSERT_TRUE(Aguardar([&] { return !ambiente.servico.ServicoRodando(); }));
  }
};

std::string Elemento(const std::string& xml, const std::string& nome) {
  std::smatch achado;
  std::regex_search(xml, achado, std::regex("<" + nome + "[ >][\\s\\S]*</" + nome + ">"));
  return achado.str();
}

// An offline NFC-e while SEFAZ refuses every batch: the sale gets its note
// (signed, offline QR code) at once, a second request for the sale gets the
// same note, and a crash loses nothing. SEFAZ back, the started service sends
// the very note the customer holds.
TEST_F(Contingencia, NfceOfflineGuardadaEEnviadaIntactaQuandoASefazVolta) {
  ambiente.ModoSefaz(R"({"modo":"999"})");
  std::string chave, outra;
  auto r = Emitir(EmContingencia(NfceUnica("60000001"), 9, &chave), "C60");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  const auto entregue = json::parse(r->body);
  EXPECT_EQ(entregue["chave_nfce"], chave);
  EXPECT_EQ(entregue["cod_Status"], 0);
  EXPECT_FALSE(entregue["emitiuSucesso"]);
  EXPECT_NE(std::string(entregue["motivo"]).find("contingência"), std::string::npos);
  const std::string nota = entregue["xML"];
  const std::string qrCode = Elemento(nota, "qrCode");
  EXPECT_NE(qrCode.find(chave + "|2|"), std::string::npos) << qrCode;  // the offline form
  EXPECT_TRUE(fs::exists(ambiente.Pendente(chave)));

  // The background pass tried and SEFAZ refused the batch: still kept.
  ASSERT_TRUE(Aguardar([&] { return ambiente.ChamadasDaChave("NFeAutorizacao4", chave) >= 1; }));
  EXPECT_TRUE(fs::exists(ambiente.Pendente(chave)));
  EXPECT_FALSE(fs::exists(ambiente.ProcNfe(chave)));

  // The page asks again for the sale, with a note made anew: the sale's note.
  r = Emitir(EmContingencia(NfceUnica("60000002"), 9, &outra), "C60");
  ASSERT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(json::parse(r->body)["chave_nfce"], chave);
  EXPECT_EQ(json::parse(r->body)["xML"], nota);

  Matar();
  ambiente.ModoSefaz(R"({"modo":"normal"})");
  ambiente.IniciarServico();
  ASSERT_TRUE(Aguardar([&] { return fs::exists(ambiente.ProcNfe(chave)) && !fs::exists(ambiente.Pendente(chave)); }));
  const std::string proc = LerTexto(ambiente.ProcNfe(chave));
  EXPECT_EQ(Ocorrencias(proc, "<protNFe"), 1);
  EXPECT_EQ(Elemento(proc, "qrCode"), qrCode);
  EXPECT_EQ(Elemento(proc, "SignatureValue"), Elemento(nota, "SignatureValue"));
  EXPECT_FALSE(fs::exists(ambiente.Pendente(chave)));
  EXPECT_EQ(ambiente.ChamadasDaChave("NFeAutorizacao4", outra), 0);

  // Now the sale answers its authorisation.
  r = Emitir(EmContingencia(NfceUnica("60000003"), 9), "C60");
  ASSERT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(json::parse(r->body)["chave_nfce"], chave);
  EXPECT_EQ(json::parse(r->body)["cod_Status"], 100);
  EXPECT_TRUE(json::parse(r->body)["emitiuSucesso"]);
}

// EPEC: the national environment registers the note (136) before it
// circulates; the note itself follows to SEFAZ in the background. A security
// form note (FS-DA) is kept and sent likewise.
TEST_F(Contingencia, EpecRegistradoEFormularioDeSegurancaEnviadosDepois) {
  struct Caso {
    int tpEmis;
    std::string cNF, cSat;
  };
  for (const Caso& caso : {Caso{4, "44000001", "136"}, Caso{5, "55000001", "0"}}) {
    SCOPED_TRACE(caso.tpEmis);
    std::string chave;
    auto r = Gerar(EmContingencia(NotaNfeCnf(caso.cNF), caso.tpEmis, &chave));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
    const auto nota = json::parse(r->body);
    EXPECT_EQ(nota["chaveNFe"], chave);
    EXPECT_EQ(nota["cSat"], caso.cSat);
    EXPECT_EQ(ambiente.ChamadasDaChave("RecepcaoEPEC", chave), caso.tpEmis == 4 ? 1 : 0);
    if (caso.tpEmis == 4) {
      EXPECT_FALSE(std::string(nota["protocolo"]).empty());
      EXPECT_TRUE(fs::exists(ambiente.pastaXml + "/110140" + chave + "01-procEventoNFe.xml"));
    }
    ASSERT_TRUE(Aguardar([&] { return fs::exists(ambiente.ProcNfe(chave)) && !fs::exists(ambiente.Pendente(chave)); }));
    EXPECT_EQ(ambiente.ChamadasDaChave("NFeAutorizacao4", chave), 1);
  }
  // A note whose form the national environment refuses is not kept.
  ambiente.ModoSefaz(R"({"modo":"999"})");
  std::string recusada;
  auto r = Gerar(EmContingencia(NotaNfeCnf("44000002"), 4, &recusada));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 400);
  EXPECT_FALSE(fs::exists(ambiente.Pendente(recusada)));
}

// A note left unsettled by a crash while SEFAZ held it is settled as soon as
// the service starts again, with no request needed.
TEST_F(Contingencia, NotaSemDesfechoAcertadaAoIniciar) {
  std::string chave;
  ambiente.ModoSefaz(R"({"modo":"lento","atrasoMs":2500})");
  auto emCurso = std::async(std::launch::async, [&] { return Emitir(NfceUnica("61000001", &chave), "C61"); });
  ASSERT_TRUE(Aguardar([&] { return fs::exists(ambiente.Pendente(chave)) && ambiente.RecebidasSefaz() >= 1; }));
  Matar();
  EXPECT_FALSE(emCurso.get());
  ASSERT_TRUE(Aguardar([&] { return ambiente.ChamadasDaChave("NFeAutorizacao4", chave) == 1; }));
  ambiente.ModoSefaz(R"({"modo":"normal"})");
  ambiente.IniciarServico();
  // The procNFe is saved first, then the journal records the outcome.
  ASSERT_TRUE(Aguardar([&] { return fs::exists(ambiente.ProcNfe(chave)) && !fs::exists(ambiente.Pendente(chave)); }));
  EXPECT_EQ(ambiente.ChamadasDaChave("NFeAutorizacao4", chave), 1);
}

}  // namespace
}  // namespace zandrino::teste
