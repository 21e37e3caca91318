#include <fstream>
#include <map>
#include <sstream>

#include "fiscal_printer/assinatura_ead.h"
#include "fixture_ecf.h"
#include "host/settings/settings.h"

namespace zandrino {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::map<std::string, int> Registros(const std::string& texto) {
  std::map<std::string, int> r;
  std::istringstream linhas(texto);
  std::string linha;
  while (std::getline(linhas, linha)) r[linha.substr(0, 3)]++;
  return r;
}

class ArquivosFiscaisTest : public FixtureECF {};

TEST_F(ArquivosFiscaisTest, ArquivoMFDComEsemCorteDoAtoCotepe) {
  Conectar();
  Cupom(Reais(10));
  Cupom(Reais(20));
  MudarDia(1);
  ecf_->ReducaoZ("1", TDataHora{});

  json ato = json::parse(ecf_->ArquivoMFDCOO(1, 3, true));
  ASSERT_EQ(ato["status"], 0) << ato;
  std::string caminhoAto = ato["valor"];
  EXPECT_NE(caminhoAto.find("/ECF/PAF/AtoCotepe_1704_"), std::string::npos);
  auto r = Registros(LerArquivo(caminhoAto));
  EXPECT_EQ(r["E01"], 1);
  EXPECT_EQ(r["E12"], 1);
  EXPECT_GT(r["E13"], 0);
  EXPECT_EQ(r["E14"] + r["E15"] + r["E16"] + r["E21"], 0);
  EXPECT_EQ(r["EAD"], 1);
  EXPECT_TRUE(VerificarArquivoEAD(caminhoAto, ChavePublicaEAD()));
  EXPECT_FALSE(fs::exists(PastaPrograma() + "ECF/PAF/MFD-PAF.txt"));

  json completo = json::parse(ecf_->ArquivoMFDCOO(1, 3, false));
  ASSERT_EQ(completo["status"], 0);
  std::string caminho = completo["valor"];
  EXPECT_NE(caminho.find("/ECF/PAF/RegE_Arq_MFD_"), std::string::npos);
  r = Registros(LerArquivo(caminho));
  EXPECT_EQ(r["E14"], 2);
  EXPECT_EQ(r["E15"], 4);
  EXPECT_EQ(r["E21"], 2);
  EXPECT_TRUE(VerificarArquivoEAD(caminho, ChavePublicaEAD()));
}

TEST(CorteAtoCotepe, MantemE01AteE13) {
  std::string entrada;
  for (const char* tipo : {"E01", "E02", "E12", "E13", "E14", "E15", "E16", "E21", "E1X", "XYZ"})
    entrada += std::string(tipo) + "DADOS\r\n";
  std::string saida = CortarArquivoAtoCotepe1704(entrada);
  EXPECT_EQ(saida, "E01DADOS\r\nE02DADOS\r\nE12DADOS\r\nE13DADOS\r\nE1XDADOS\r\nXYZDADOS\r\n");
}

TEST_F(ArquivosFiscaisTest, EspelhoEArquivosBinarios) {
  Conectar();
  Cupom(Reais(10));
  json espelho = json::parse(ecf_->EspelhoMFDDLLCOO(1, 1));
  ASSERT_EQ(espelho["status"], 0);
  std::string texto = LerArquivo(espelho["valor"]);
  EXPECT_NE(texto.find("CUPOM FISCAL"), std::string::npos);
  EXPECT_NE(texto.find("ARROZ"), std::string::npos);
  EXPECT_EQ(texto.find("EAD"), std::string::npos);  // mirrors are not signed

  std::string mf = PastaPrograma() + "ECF/Arquivo.MF";
  CriarPasta(PastaPrograma() + "ECF");
  EXPECT_EQ(json::parse(ecf_->ArquivoMF_DLL(mf))["valor"], true);
  EXPECT_TRUE(fs::exists(mf));
  json leitura = json::parse(ecf_->LeituraMemoriaFiscalSerial(1, 9, true));
  EXPECT_EQ(leitura["status"], 0);
  EXPECT_TRUE(leitura["valor"].is_array());
}

TEST_F(ArquivosFiscaisTest, ErroNoArquivoMFDVaiNoValor) {
  Conectar();
  // A PAF folder that cannot be made: a plain file stands in its place.
  CriarPasta(PastaPrograma() + "ECF");
  GravarArquivoAtomico(PastaPrograma() + "ECF/PAF", "");
  json r = json::parse(ecf_->ArquivoMFDCOO(1, 2, true));
  EXPECT_EQ(r["status"], 8);
  EXPECT_FALSE(r["valor"].get<std::string>().empty());
}

class AssinaturaEADTest : public ::testing::Test {
 protected:
  void SetUp() override {
    arquivo_ = PastaProgramaTeste() + "assinar.txt";
    GravarArquivoAtomico(arquivo_, "E01REGISTRO UM\r\nE02REGISTRO DOIS\r\n");
  }
  std::string arquivo_;
};

TEST_F(AssinaturaEADTest, ArquivoAssinadoVerificaEAlteradoNao) {
  auto par = GerarParChaves();
  AssinarArquivoEAD(arquivo_, par.privada);
  std::string assinado = LerArquivo(arquivo_);
  // The EAD record is the last line; its hex digits may hold "EAD" too.
  auto ead = assinado.rfind("\r\nEAD", assinado.size() - 3);
  ASSERT_NE(ead, std::string::npos);
  ead += 2;
  EXPECT_EQ(assinado.substr(0, ead), "E01REGISTRO UM\r\nE02REGISTRO DOIS\r\n");
  EXPECT_EQ(assinado.size() - ead, 3u + 256u + 2u);  // "EAD", 256 hex digits, CR LF
  EXPECT_TRUE(VerificarArquivoEAD(arquivo_, par.publica));

  struct Caso {
    const char* nome;
    std::string conteudo;
  };
  std::string alterado = assinado;
  alterado[5] = 'X';
  std::string semEad = assinado.substr(0, ead);
  std::string linhaNova = assinado.substr(0, ead) + "E03INSERIDO\r\n" + assinado.substr(ead);
  for (const Caso& caso : {Caso{"um caractere trocado", alterado}, Caso{"sem EAD", semEad},
                           Caso{"linha inserida", linhaNova}}) {
    SCOPED_TRACE(caso.nome);
    GravarArquivoAtomico(arquivo_, caso.conteudo);
    EXPECT_FALSE(VerificarArquivoEAD(arquivo_, par.publica));
  }
  GravarArquivoAtomico(arquivo_, assinado);
  EXPECT_FALSE(VerificarArquivoEAD(arquivo_, GerarParChaves().publica));  // another key
}

TEST_F(AssinaturaEADTest, ChavesDasConfiguracoesEmUmaLinha) {
  auto par = GerarParChaves();
  auto umaLinha = [](std::string pem) {
    std::string s;
    for (char c : pem)
      if (c != '\n') s += c;
    return s;
  };
  GravarIni("EAD", "CHAVE_PRIVADA", umaLinha(par.privada), CaminhoIni());
  GravarIni("EAD", "CHAVE_PUBLICA", umaLinha(par.publica), CaminhoIni());
  AssinarArquivoEAD(arquivo_);
  EXPECT_TRUE(VerificarArquivoEAD(arquivo_, par.publica));
  EXPECT_TRUE(VerificarArquivoEAD(arquivo_, ChavePublicaEAD()));
  GravarIni("EAD", "CHAVE_PRIVADA", "nao e uma chave", CaminhoIni());
  EXPECT_THROW(AssinarArquivoEAD(arquivo_), EZandrino);
  GravarIni("EAD", "CHAVE_PRIVADA", "", CaminhoIni());
  GravarIni("EAD", "CHAVE_PUBLICA", "", CaminhoIni());
}

// Without configured keys, the program's own pair is made at the first need:
// the private key owner-only, both kept for the next runs.
TEST_F(AssinaturaEADTest, SemChavesConfiguradasUsaOParGeradoNaPastaDoPrograma) {
  fs::remove(CaminhoChavePrivadaEAD());
  fs::remove(CaminhoChavePublicaEAD());
  EXPECT_EQ(CaminhoChavePrivadaEAD(), PastaPrograma() + "ead_chave_privada.pem");

  AssinarArquivoEAD(arquivo_);
  ASSERT_TRUE(fs::exists(CaminhoChavePrivadaEAD()));
  EXPECT_EQ(fs::status(CaminhoChavePrivadaEAD()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  const std::string privada = LerArquivo(CaminhoChavePrivadaEAD());
  const std::string publica = LerArquivo(CaminhoChavePublicaEAD());
  EXPECT_EQ(privada.rfind("-----BEGIN PRIVATE KEY-----", 0), 0u);
  EXPECT_TRUE(VerificarArquivoEAD(arquivo_, publica));
  EXPECT_EQ(ChavePublicaEAD(), publica);
  // No temporary file is left beside the keys.
  for (const auto& entrada : fs::directory_iterator(PastaPrograma()))
    EXPECT_EQ(entrada.path().filename().string().find(".tmp."), std::string::npos) << entrada.path();

  // The next signature keeps the same pair; a key file opened up by hand is
  // made owner-only again.
  fs::permissions(CaminhoChavePrivadaEAD(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  GravarArquivoAtomico(arquivo_, "E01OUTRO\r\n");
  AssinarArquivoEAD(arquivo_);
  EXPECT_TRUE(VerificarArquivoEAD(arquivo_, publica));
  EXPECT_EQ(LerArquivo(CaminhoChavePrivadaEAD()), privada);
  EXPECT_EQ(fs::status(CaminhoChavePrivadaEAD()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  // A configured private key alone still signs, and its public half checks.
  auto par = GerarParChaves();
  std::string umaLinha;
  for (char c : par.privada)
    if (c != '\n') umaLinha += c;
  GravarIni("EAD", "CHAVE_PRIVADA", umaLinha, CaminhoIni());
  AssinarArquivoEAD(arquivo_);
  EXPECT_TRUE(VerificarArquivoEAD(arquivo_, par.publica));
  EXPECT_TRUE(VerificarArquivoEAD(arquivo_, ChavePublicaEAD()));
  EXPECT_FALSE(VerificarArquivoEAD(arquivo_, publica));
  GravarIni("EAD", "CHAVE_PRIVADA", "", CaminhoIni());
}

}  // namespace
}  // namespace zandrino
