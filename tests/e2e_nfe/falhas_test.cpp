// What goes wrong: certificates, SEFAZ down, slow, silent or unknown,
// schema errors and hostile XML, all through the real binary.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "ambiente_nfe.h"

namespace zandrino::teste {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

httplib::Result EmitirNfce(AmbienteNfe& ambiente, const std::string& xml) {
  json corpo = {{"lote_nfce", "1"}, {"xML", xml}};
  return ambiente.Post("/nfce/emitir" + Consulta({{"EMPRESA", AmbienteNfe::EmpresaNfce()}}), corpo.dump());
}

httplib::Result GerarNfe(AmbienteNfe& ambiente, const std::string& certificado = kEmpresaCert) {
  return ambiente.Post(
      "/nfe/gerar" + Consulta({{"CLASSEEMPRESA", AmbienteNfe::EmpresaNfe(certificado)}, {"LOTE", "1"}}), NotaNfe());
}

TEST(FalhasNfe, EntradaHostilEErrosDeSchema) {
  AmbienteNfe ambiente;
  ambiente.IniciarSefaz();
  ambiente.IniciarServico();
  std::string bomba = "<!DOCTYPE l [<!ENTITY a \"aaaaaaaaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>";
  struct Caso {
    const char* nome;
    std::string xml;
    std::string inicio;
  };
  const Caso casos[] = {
      {"entity bomb", bomba + NotaNfce("41", "81782249"), "XML recusado: declaração DOCTYPE não é aceita"},
      {"entidade externa", "<!DOCTYPE NFe [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><NFe>&e;</NFe>",
       "XML recusado: declaração DOCTYPE não é aceita"},
      {"não é NF-e", "<nota/>", "XML não é uma NF-e"},
      {"campo ausente", std::regex_replace(NotaNfce("41", "81782249"), std::regex("<natOp>[^<]*</natOp>"), ""),
       "Falha na validação dos dados da nota: "},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    auto r = EmitirNfce(ambiente, caso.xml);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
    EXPECT_EQ(r->body.rfind(caso.inicio, 0), 0u) << r->body;
  }
  EXPECT_TRUE(ambiente.ChamadasSefaz().empty());
  // Both schema packages, chosen by setting, name the missing field.
  for (const char* pacote : {"PL_009_V4", "PL_010_V1.30"}) {
    SCOPED_TRACE(pacote);
    ambiente.Nfce("Schemas", pacote);
    auto r = EmitirNfce(ambiente, std::regex_replace(NotaNfce("41", "81782249"), std::regex("<mod>65</mod>"),
                                                     "<mod>99</mod>"));
    EXPECT_EQ(r->status, 400);
    EXPECT_NE(r->body.find("mod"), std::string::npos) << r->body;
  }
  ambiente.Nfce("Schemas", "PL_999");
  auto r = EmitirNfce(ambiente, NotaNfce("41", "81782249"));
  EXPECT_EQ(r->body, "Pacote de schemas não instalado: PL_999");
}

TEST(FalhasNfe, SefazForaDoArLentaCalada999ECertificadoDoServidorDesconhecido) {
  AmbienteNfe ambiente;
  ambiente.Nfce("TimeOut", "1500");
  ambiente.IniciarSefaz(false);  // the simulator's CA is not trusted
  ambiente.IniciarServico();
  auto r = EmitirNfce(ambiente, NotaNfce("41", "81782249"));
  EXPECT_EQ(r->status, 400);
  EXPECT_EQ(r->body.rfind("Falha na comunicação com a SEFAZ (https://127.0.0.1:", 0), 0u) << r->body;
  EXPECT_NE(r->body.find("certificate"), std::string::npos) << r->body;
  EXPECT_TRUE(ambiente.ChamadasSefaz().empty());

  std::filesystem::copy_file(ambiente.pastaSim + "/ca.pem", ambiente.servico.Pasta() + "/cadeia-sefaz.pem");
  // Each case is a note of its own: a key whose outcome was left unknown is
  // asked about, never sent again.
  struct Caso {
    const char* nome;
    const char* modo;
    const char* contem;
    const char* cNF;
  };
  const Caso casos[] = {
      {"calada: time-out", R"({"modo":"silencioso"})", "timed out", "81782250"},
      {"999", R"({"modo":"999"})", "Inconsistência: 999-Rejeição: Erro não catalogado", "81782251"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    ambiente.ModoSefaz(caso.modo);
    r = EmitirNfce(ambiente, NotaNfce("41", caso.cNF));
    EXPECT_EQ(r->status, 400);
    EXPECT_NE(r->body.find(caso.contem), std::string::npos) << r->body;
  }
  // Slow but within the time-out: authorised.
  ambiente.ModoSefaz(R"({"modo":"lento","atrasoMs":300})");
  r = EmitirNfce(ambiente, NotaNfce("41", "81782252"));
  EXPECT_EQ(r->status, 200) << r->body;
  // Down: nothing listens any more.
  ambiente.PararSefaz();
  r = EmitirNfce(ambiente, NotaNfce("41", "11112222"));
  EXPECT_EQ(r->status, 400);
  EXPECT_EQ(r->body.rfind("Falha na comunicação com a SEFAZ (https://127.0.0.1:", 0), 0u) << r->body;
}

TEST(FalhasNfe, Certificados) {
  AmbienteNfe ambiente;
  ambiente.IniciarSefaz();
  // Store order is file-name order: a.pfx (1) before empresa.pfx (1) before z.pfx (2).
  ambiente.InstalarCertificado(CertificadosGerados() + "/2.pfx", "z.pfx", "segredo");
  ambiente.InstalarCertificado(CertificadosGerados() + "/1.pfx", "a.pfx", "segredo");
  ambiente.InstalarCertificado(std::string(NFE_REFERENCIA) + "/certs/expired_certificate.pfx", "velho.pfx",
                               "associacao");
  // A wrong password and a file that is not PKCS#12 are skipped, not a crash.
  ambiente.InstalarCertificado(std::string(NFE_REFERENCIA) + "/certs/expired_certificate.pfx", "errado.pfx",
                               "Senha-Errada-777");
  { std::ofstream(ambiente.servico.Pasta() + "/certificados/lixo.p12") << "not a certificate"; }
  ambiente.servico.GravarIni("CERTIFICADOS", "lixo.p12", "x");
  ambiente.IniciarServico();
  auto lista = ambiente.servico.Cliente().Get("/nfe/consultacertificado");
  ASSERT_TRUE(lista);
  ASSERT_EQ(lista->status, 200) << lista->body;
  auto sujeitos = json::parse(lista->body);
  ASSERT_EQ(sujeitos.size(), 4u) << lista->body;
  EXPECT_EQ(sujeitos[0], "CN=EMPRESA TESTE LTDA:23285089000185, OU=Certificado PJ A1, O=ICP-Brasil, C=BR");
  EXPECT_EQ(std::string(sujeitos[2]).rfind("CN=NFe - Associacao NF-e:99999090910270, C=BR", 0), 0u) << sujeitos[2];
  // Passwords were scrambled into the settings file at their first read.
  const std::string ini = LerTexto(ambiente.servico.CaminhoIni());
  EXPECT_EQ(ini.find("=segredo"), std::string::npos) << ini;
  EXPECT_NE(ini.find("a.pfx=^"), std::string::npos) << ini;

  // First match for NFC-e (a.pfx, certificate 1), last for NF-e (z.pfx, certificate 2).
  const std::string b64Primeiro = LerTexto(CertificadosGerados() + "/1.b64");
  const std::string b64Ultimo = LerTexto(CertificadosGerados() + "/2.b64");
  auto nfce = EmitirNfce(ambiente, NotaNfce("41", "81782249"));
  ASSERT_EQ(nfce->status, 200) << nfce->body;
  EXPECT_NE(std::string(json::parse(nfce->body)["xML"]).find(b64Primeiro), std::string::npos);
  auto nfe = GerarNfe(ambiente);
  ASSERT_EQ(nfe->status, 200) << nfe->body;
  EXPECT_NE(std::string(json::parse(nfe->body)["xml"]).find(b64Ultimo), std::string::npos);

  // Expired: an NF-e is refused before anything is sent, an NFC-e is still signed.
  const std::string velho = "NFe - Associacao NF-e:99999090910270";
  auto r = GerarNfe(ambiente, velho);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 400);
  EXPECT_EQ(r->body,
            "Atenção, certificado está fora da validade. Favor efetuar a Renovação/Troca do certificado.\n"
            "Impossível emitir NFe!");
  // (Its 1024-bit key is then refused by TLS, as SEFAZ would refuse it.)
  std::string chave;
  json corpo = {{"lote_nfce", "1"}, {"xML", NotaNfce("41", "55554444", &chave)}};
  ambiente.Nfce("TimeOut", "3000");
  r = ambiente.Post("/nfce/emitir" + Consulta({{"EMPRESA", AmbienteNfe::EmpresaNfce("PR", velho)}}), corpo.dump());
  EXPECT_EQ(r->body.rfind("Falha na comunicação com a SEFAZ", 0), 0u) << r->body;
  EXPECT_NE(LerTexto(ambiente.pastaXml + "/" + chave + "-nfe.xml").find("</Signature>"), std::string::npos);
  // While a file stays shut by its password, the certificate looked for may
  // be in it: the answer names that file, never the password.
  for (const std::string& nome : {std::string("Certificado PJ A1"), std::string("NINGUEM")}) {
    r = GerarNfe(ambiente, nome);
    EXPECT_EQ(r->status, 400);
    EXPECT_EQ(r->body, "Certificado não aberto: " + nome + "\nA senha em CERTIFICADOS não abre o arquivo errado.pfx");
  }
  auto nfceFechada = ambiente.Post(
      "/nfce/emitir" + Consulta({{"EMPRESA", AmbienteNfe::EmpresaNfce("PR", "NINGUEM")}}),
      json({{"lote_nfce", "1"}, {"xML", NotaNfce("41", "55554445")}}).dump());
  EXPECT_EQ(nfceFechada->body, "Certificado não aberto: NINGUEM\nA senha em CERTIFICADOS não abre o arquivo errado.pfx");
  // Once every file opens, the name at another place of the subject does not
  // match, and nothing at all neither: not found.
  fs::remove(ambiente.servico.Pasta() + "/certificados/errado.pfx");
  for (const std::string& nome : {std::string("Certificado PJ A1"), std::string("NINGUEM")}) {
    r = GerarNfe(ambiente, nome);
    EXPECT_EQ(r->body, "Certificado não encontrado!!\n" + nome);
  }
  // The password is nowhere in what the service wrote (the settings file holds it scrambled).
  EXPECT_EQ(ambiente.servico.SaidaServico().find("Senha-Errada-777"), std::string::npos);
  for (const auto& item : fs::recursive_directory_iterator(ambiente.servico.Pasta()))
    if (item.is_regular_file())
      EXPECT_EQ(LerTexto(item.path().string()).find("Senha-Errada-777"), std::string::npos) << item.path();
}

// The note and the certificate's authentication travel only over TLS: an
// address table that says http is refused before anything leaves.
TEST(FalhasNfe, EnderecoHttpDaTabelaERecusado) {
  AmbienteNfe ambiente;
  ambiente.IniciarSefaz();
  const std::string tabela = ambiente.servico.Pasta() + "/servicos-nfe.ini";
  const std::string texto = std::regex_replace(LerTexto(tabela), std::regex("https://"), "http://");
  { std::ofstream(tabela, std::ios::trunc) << texto; }
  ambiente.IniciarServico();
  auto r = EmitirNfce(ambiente, NotaNfce("41", "81782249"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 400);
  EXPECT_EQ(r->body.rfind("Endereço da SEFAZ recusado: só https é aceito (http://127.0.0.1:", 0), 0u) << r->body;
  EXPECT_TRUE(ambiente.ChamadasSefaz().empty());
}

TEST(FalhasNfe, NenhumCertificadoInstaladoDaCorpoVazio) {
  AmbienteNfe ambiente;
  std::filesystem::remove_all(ambiente.servico.Pasta() + "/certificados");
  ambiente.IniciarServico();
  auto lista = ambiente.servico.Cliente().Get("/nfe/consultacertificado");
  ASSERT_TRUE(lista);
  EXPECT_EQ(lista->status, 200);
  EXPECT_EQ(lista->body, "");
}

}  // namespace
}  // namespace zandrino::teste
