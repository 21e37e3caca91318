#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "host/core/estado_processo.h"
#include "host/core/programa.h"
#include "host/web_api/conexao_rest.h"
#include "tools/backoffice_sim/sim_backoffice.h"

namespace zandrino {
namespace {

using nlohmann::json;
using teste::PortaFechada;
using teste::SimBackoffice;

std::string DeBase64Url(std::string texto) {
  for (char& ch : texto) ch = ch == '-' ? '+' : ch == '_' ? '/' : ch;
  while (texto.size() % 4 != 0) texto += '=';
  std::string saida(texto.size(), '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(saida.data()),
                                reinterpret_cast<const unsigned char*>(texto.data()), static_cast<int>(texto.size()));
  if (n < 0) return {};
  saida.resize(static_cast<size_t>(n));
  while (!texto.empty() && texto.back() == '=') {  // DecodeBlock counts padding as zero bytes
    texto.pop_back();
    saida.pop_back();
  }
  return saida;
}

std::string Base64UrlDe(const unsigned char* bytes, size_t n) {
  std::string saida(4 * ((n + 2) / 3) + 1, '\0');
  const int t = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(saida.data()), bytes, static_cast<int>(n));
  saida.resize(static_cast<size_t>(t));
  while (!saida.empty() && saida.back() == '=') saida.pop_back();
  for (char& ch : saida) ch = ch == '+' ? '-' : ch == '/' ? '_' : ch;
  return saida;
}

// Checks the token independently of the code that made it: three segments, HS256
// header, a payload holding only "exp", and an HMAC-SHA256 signature under `chave`.
struct TokenLido {
  bool assinaturaConfere = false;
  json cabecalho;
  json carga;
};
TokenLido LerToken(const std::string& token, const std::string& chave) {
  TokenLido lido;
  const auto p1 = token.find('.');
  const auto p2 = token.find('.', p1 + 1);
  if (p1 == std::string::npos || p2 == std::string::npos) return lido;
  const std::string assinado = token.substr(0, p2);
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  HMAC(EVP_sha256(), chave.data(), static_cast<int>(chave.size()),
       reinterpret_cast<const unsigned char*>(assinado.data()), assinado.size(), mac, &n);
  lido.assinaturaConfere = Base64UrlDe(mac, n) == token.substr(p2 + 1);
  lido.cabecalho = json::parse(DeBase64Url(token.substr(0, p1)), nullptr, false);
  lido.carga = json::parse(DeBase64Url(token.substr(p1 + 1, p2 - p1 - 1)), nullptr, false);
  return lido;
}

class ConexaoRESTTeste : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sim_ = new SimBackoffice();
    std::string modelo = (std::filesystem::temp_directory_path() / "web-api-XXXXXX").string();
    ASSERT_NE(mkdtemp(modelo.data()), nullptr);
    pasta_ = modelo;
    DefinirPrograma(pasta_, "zandrino");
  }
  static void TearDownTestSuite() {
    delete sim_;
    sim_ = nullptr;
    std::filesystem::remove_all(pasta_);
  }
  void SetUp() override {
    sim_->LimparRoteiro();
    sim_->LimparChamadas();
    std::filesystem::remove(pasta_ + "/zandrino.ini");
    EstadoProcesso::Instancia().DefinirServidorAPIWeb(sim_->Endereco());
    EstadoProcesso::Instancia().DefinirUsaHttps(false);
  }
  static json Chamadas() { return sim_->Chamadas(); }
  static SimBackoffice* sim_;
  static std::string pasta_;
};
SimBackoffice* ConexaoRESTTeste::sim_ = nullptr;
std::string ConexaoRESTTeste::pasta_;

TEST_F(ConexaoRESTTeste, AddressUsesTheProcessSchemeAndServer) {
  EstadoProcesso::Instancia().DefinirServidorAPIWeb("10.0.0.5:10443");
  EXPECT_EQ(EnderecoAPIWeb("/healthcheckdatabase"), "http://10.0.0.5:10443/healthcheckdatabase");
  EstadoProcesso::Instancia().DefinirUsaHttps(true);
  EXPECT_EQ(EnderecoAPIWeb("/quelmar/funcoes/v1/buscaversaoapiweb?"),
            "https://10.0.0.5:10443/quelmar/funcoes/v1/buscaversaoapiweb?");
}

// How pairs and body reach the web API, as the back office records them.
TEST_F(ConexaoRESTTeste, PairsAndBodyTravelAsTheWebApiExpects) {
  struct Caso {
    const char* nome;
    const char* caminho;
    std::string body;
    std::vector<std::string> params;
    std::vector<std::string> valores;
    TTipoRequisicao metodo;
    const char* alvo;   // request target as received
    const char* corpo;  // request body as received
  };
  const std::vector<Caso> casos = {
      {"pairs after a url ending in ?", "/quelmar/cupom/v1/gerarregistrosvendas?", "", {"ANO", "MES"}, {"2024", "01"},
       TTipoRequisicao::Get, "/quelmar/cupom/v1/gerarregistrosvendas??ANO=2024&MES=01", ""},
      {"url already holding a query", "/quelmar/versaoweb/v1/versaoweb?TIPO=ZANDRINO&VERSAO_WEB=3.261.13.1", "", {}, {},
       TTipoRequisicao::Post, "/quelmar/versaoweb/v1/versaoweb?TIPO=ZANDRINO&VERSAO_WEB=3.261.13.1", ""},
      {"POST body is the form field JSON", "/quelmar/cupom/v1/atualizarcupom?", R"({"codVenda":7,"itens":[1,2]})",
       {"EMPRESA", "USUARIO"}, {"1", "ana"}, TTipoRequisicao::Post,
       "/quelmar/cupom/v1/atualizarcupom??EMPRESA=1&USUARIO=ana", R"(JSON={"codVenda":7,"itens":[1,2]})"},
      {"PUT body is the form field JSON", "/quelmar/cfe/v1/cfe?", R"({"id":1})", {}, {}, TTipoRequisicao::Put,
       "/quelmar/cfe/v1/cfe?", R"(JSON={"id":1})"},
      {"DELETE body goes to the query", "/quelmar/cfe/v1/cfe?", R"({"id":1})", {"CHAVE_CANC"}, {"NAO_APAGAR"},
       TTipoRequisicao::ttrDelete, R"(/quelmar/cfe/v1/cfe??CHAVE_CANC=NAO_APAGAR&JSON={"id":1})", ""},
      {"GET body goes to the query", "/healthcheckdatabase", "x", {}, {}, TTipoRequisicao::Get,
       "/healthcheckdatabase?JSON=x", ""},
      {"header-like pair, unencoded but still sent", "/quelmar/cupom/v1/gerarregistrosvendas?", "",
       {"Content-type", "ANO"}, {"application/json; charset=utf-8", "2024"}, TTipoRequisicao::Get,
       "/quelmar/cupom/v1/gerarregistrosvendas??Content-type=application/json;%20charset=utf-8&ANO=2024", ""},
      {"missing value is sent empty", "/quelmar/vendas/v1/finalizavenda?", "", {"CODVENDA", "EMPRESA"}, {"9"},
       TTipoRequisicao::Post, "/quelmar/vendas/v1/finalizavenda??CODVENDA=9&EMPRESA=", ""},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    sim_->LimparChamadas();
    TConexaoREST conexao;
    EXPECT_NO_THROW(conexao.ConectaAPI(EnderecoAPIWeb(caso.caminho), caso.body, caso.params, caso.valores,
                                       caso.metodo, 5000));
    EXPECT_EQ(conexao.status(), 200) << conexao.erro();
    EXPECT_FALSE(conexao.response().empty());
    const json chamadas = Chamadas();
    ASSERT_EQ(chamadas.size(), 1u);
    EXPECT_EQ(chamadas[0]["method"], NomeMetodo(caso.metodo));
    EXPECT_EQ(chamadas[0]["target"], caso.alvo);
    EXPECT_EQ(chamadas[0]["body"], caso.corpo);
    if (*caso.corpo != '\0') {
      EXPECT_EQ(chamadas[0]["headers"]["content-type"], "application/x-www-form-urlencoded");
    }
  }
}

TEST_F(ConexaoRESTTeste, SecondCallCarriesNothingOfTheFirst) {
  TConexaoREST conexao;
  conexao.ConectaAPI(EnderecoAPIWeb("/quelmar/cupom/v1/cancelarvenda?"), R"({"a":1})", {"EMPRESA"}, {"1"},
                     TTipoRequisicao::Post, 5000);
  conexao.ConectaAPI(EnderecoAPIWeb("/quelmar/funcoes/v1/buscaversaoapiweb?"), "", {}, {}, TTipoRequisicao::Get, 5000);
  const json chamadas = Chamadas();
  ASSERT_EQ(chamadas.size(), 2u);
  EXPECT_EQ(chamadas[1]["target"], "/quelmar/funcoes/v1/buscaversaoapiweb?");
  EXPECT_EQ(chamadas[1]["body"], "");
  EXPECT_FALSE(chamadas[1]["headers"].contains("content-type"));
  EXPECT_EQ(conexao.status(), 200);
  EXPECT_EQ(conexao.response(), "3.261.13.1");
  EXPECT_EQ(conexao.method(), "GET");
  EXPECT_EQ(conexao.body(), "");
}

TEST_F(ConexaoRESTTeste, BearerTokenIsHs256WithOnlyExpOneDayAheadAndReusedByTheInstance) {
  const auto antes = std::chrono::system_clock::now();
  TConexaoREST conexao;
  conexao.ConectaAPI(EnderecoAPIWeb("/healthcheckdatabase"), "", {}, {}, TTipoRequisicao::Get, 5000);
  conexao.ConectaAPI(EnderecoAPIWeb("/healthcheckdatabase"), "", {}, {}, TTipoRequisicao::Get, 5000);
  const json chamadas = Chamadas();
  ASSERT_EQ(chamadas.size(), 2u);
  EXPECT_EQ(chamadas[0]["headers"]["authorization"], "Bearer " + conexao.tokenJWT());
  EXPECT_EQ(chamadas[1]["headers"]["authorization"], chamadas[0]["headers"]["authorization"]);

  const TokenLido lido = LerToken(conexao.tokenJWT(), "Qm4tLp9XwVc2Rn7Ks0Jd5Fh8Gy1Tz3Ub6Ea9Wq2Ho4M=");
  EXPECT_TRUE(lido.assinaturaConfere);
  EXPECT_EQ(lido.cabecalho.value("alg", ""), "HS256");
  ASSERT_TRUE(lido.carga.is_object());
  EXPECT_EQ(lido.carga.size(), 1u);
  ASSERT_TRUE(lido.carga.contains("exp"));
  const long long exp = lido.carga["exp"].get<long long>();
  const long long esperado =
      std::chrono::duration_cast<std::chrono::seconds>(antes.time_since_epoch()).count() + 24 * 3600;
  EXPECT_NEAR(static_cast<double>(exp), static_cast<double>(esperado), 120.0);
  EXPECT_FALSE(LerToken(conexao.tokenJWT(), "outra chave").assinaturaConfere);
}

TEST_F(ConexaoRESTTeste, TokenKeyComesFromTheSettings) {
  {
    std::ofstream ini(pasta_ + "/zandrino.ini");
    ini << "[API_WEB]\nCHAVE_JWT=chave-da-loja\n";
  }
  TConexaoREST conexao;
  EXPECT_TRUE(LerToken(conexao.tokenJWT(), "chave-da-loja").assinaturaConfere);
  EXPECT_FALSE(LerToken(conexao.tokenJWT(), "Qm4tLp9XwVc2Rn7Ks0Jd5Fh8Gy1Tz3Ub6Ea9Wq2Ho4M=").assinaturaConfere);
}

TEST_F(ConexaoRESTTeste, BasicModeSendsBasicAndNoBearer) {
  TConexaoREST conexao("quelmar", "segredo", "Basic");
  conexao.ConectaAPI(EnderecoAPIWeb("/quelmar/cfe/v1/cfe?"), R"({"id":1})", {}, {}, TTipoRequisicao::Put, 5000);
  EXPECT_EQ(conexao.status(), 200);
  EXPECT_TRUE(conexao.tokenJWT().empty());
  const json chamadas = Chamadas();
  ASSERT_EQ(chamadas.size(), 1u);
  // base64("quelmar:segredo")
  EXPECT_EQ(chamadas[0]["headers"]["authorization"], "Basic cXVlbG1hcjpzZWdyZWRv");

  // Any other mode is the bearer token, even with a user and password given.
  sim_->LimparChamadas();
  TConexaoREST outra("quelmar", "segredo", "");
  outra.ConectaAPI(EnderecoAPIWeb("/healthcheckdatabase"), "", {}, {}, TTipoRequisicao::Get, 5000);
  EXPECT_EQ(Chamadas()[0]["headers"]["authorization"], "Bearer " + outra.tokenJWT());
}

TEST_F(ConexaoRESTTeste, ErrorStatusAndBodyAreReturned) {
  sim_->Roteirizar({{"method", "POST"},
                    {"path", "/quelmar/vendas/v1/finalizavenda"},
                    {"status", 500},
                    {"body", R"({"codigo":500,"mensagem":"Venda não encontrada","json":""})"}});
  TConexaoREST conexao("quelmar", "x", "");
  EXPECT_NO_THROW(conexao.ConectaAPI(EnderecoAPIWeb("/quelmar/vendas/v1/finalizavenda?"), "", {"CODVENDA"}, {"1"},
                                     TTipoRequisicao::Post, 5000));
  EXPECT_EQ(conexao.status(), 500);
  EXPECT_EQ(conexao.response(), R"({"codigo":500,"mensagem":"Venda não encontrada","json":""})");
}

TEST_F(ConexaoRESTTeste, NoAnswerGivesStatusZeroAndEmptyResponse) {
  sim_->Roteirizar({{"path", "/healthcheckdatabase"}, {"status", 200}, {"body", "tarde"}, {"silent", true}});
  struct Caso {
    const char* nome;
    std::string servidor;
    int timeout;
  };
  const std::vector<Caso> casos = {
      {"web API down", "127.0.0.1:" + std::to_string(PortaFechada()), 5000},
      {"silent web API", sim_->Endereco(), 300},
      {"no server configured", "", 5000},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    EstadoProcesso::Instancia().DefinirServidorAPIWeb(caso.servidor);
    TConexaoREST conexao;
    // A previous answer must not survive a call that gets none.
    conexao.ConectaAPI(sim_->Url("/quelmar/funcoes/v1/buscaversaoapiweb?"), "", {}, {}, TTipoRequisicao::Get, 5000);
    ASSERT_EQ(conexao.status(), 200);
    EXPECT_NO_THROW(conexao.ConectaAPI(EnderecoAPIWeb("/healthcheckdatabase"), "", {}, {}, TTipoRequisicao::Get,
                                       caso.timeout));
    EXPECT_EQ(conexao.status(), 0);
    EXPECT_EQ(conexao.response(), "");
    EXPECT_FALSE(conexao.erro().empty());
  }
  sim_->LimparRoteiro();
}

// With "https" on, the back office's own certificate is trusted through the settings.
TEST_F(ConexaoRESTTeste, HttpsBackOfficeIsReachedWithItsCertificateFromTheSettings) {
  const auto cert = teste::GerarCertificadoLoopback(pasta_);
  SimBackoffice tls({"--tls-cert", cert.certificado, "--tls-key", cert.chave});
  EstadoProcesso::Instancia().DefinirServidorAPIWeb(tls.Endereco());
  EstadoProcesso::Instancia().DefinirUsaHttps(true);

  TConexaoREST semConfianca;
  semConfianca.ConectaAPI(EnderecoAPIWeb("/healthcheckdatabase"), "", {}, {}, TTipoRequisicao::Get, 5000);
  EXPECT_EQ(semConfianca.status(), 0);

  {
    std::ofstream ini(pasta_ + "/zandrino.ini");
    ini << "[API_WEB]\nCERTIFICADO_CA=" << cert.certificado << "\n";
  }
  TConexaoREST conexao;
  conexao.ConectaAPI(EnderecoAPIWeb("/healthcheckdatabase"), "", {}, {}, TTipoRequisicao::Get, 5000);
  EXPECT_EQ(conexao.status(), 200) << conexao.erro();
  EXPECT_EQ(conexao.response(), "ok");
  EXPECT_EQ(tls.Chamadas()[0]["headers"]["authorization"], "Bearer " + conexao.tokenJWT());
}

}  // namespace
}  // namespace zandrino

namespace zandrino {
namespace {

// A web-API address carrying a path would send every call, bearer token
// included, to another path of that host: no call is made at all.
TEST_F(ConexaoRESTTeste, AnAddressThatIsNotHostAndPortIsRefusedAtUse) {
  const std::string porta = sim_->Endereco().substr(sim_->Endereco().rfind(':') + 1);
  struct Caso {
    const char* nome;
    std::string servidor;
  };
  const Caso casos[] = {
      {"injected path", "127.0.0.1:" + porta + "/injected/path%3Fx%3D"},
      {"query", "127.0.0.1:" + porta + "?x="},
      {"user part", "x@127.0.0.1:" + porta},
      {"empty", ""},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    EstadoProcesso::Instancia().DefinirServidorAPIWeb(caso.servidor);
    TConexaoREST conexao;
    conexao.ConectaAPI(EnderecoAPIWeb("/quelmar/cupom/v1/atualizarcupom?"), R"({"a":1})", {"EMPRESA"}, {"1"},
                       TTipoRequisicao::Post, 5000);
    EXPECT_EQ(conexao.status(), 0);
    EXPECT_EQ(conexao.response(), "");
    EXPECT_FALSE(conexao.erro().empty());
  }
  EXPECT_EQ(Chamadas().size(), 0u);

  // The same host with host:port alone works.
  EstadoProcesso::Instancia().DefinirServidorAPIWeb("127.0.0.1:" + porta);
  TConexaoREST conexao;
  conexao.ConectaAPI(EnderecoAPIWeb("/healthcheckdatabase"), "", {}, {}, TTipoRequisicao::Get, 5000);
  EXPECT_EQ(conexao.status(), 200);
}

}  // namespace
}  // namespace zandrino
