#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/http_client/cliente_http.h"
#include "tools/backoffice_sim/sim_backoffice.h"

namespace zandrino {
namespace {

using nlohmann::json;
using teste::PortaFechada;
using teste::SimBackoffice;

class ClienteHttpTeste : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sim_ = new SimBackoffice(); }
  static void TearDownTestSuite() {
    delete sim_;
    sim_ = nullptr;
  }
  void SetUp() override {
    sim_->LimparRoteiro();
    sim_->LimparChamadas();
  }
  json UltimaChamada() {
    const json chamadas = sim_->Chamadas();
    if (chamadas.empty()) return json::object();
    return chamadas.back();
  }
  static SimBackoffice* sim_;
};
SimBackoffice* ClienteHttpTeste::sim_ = nullptr;

TEST_F(ClienteHttpTeste, SendsMethodBodyHeadersAndCredentialsAsGiven) {
  struct Caso {
    const char* nome;
    PedidoHttp pedido;
    const char* metodo;
    const char* corpo;
    std::vector<std::pair<const char*, const char*>> cabecalhos;  // expected; "" = absent
    long status;
  };
  auto pedido = [&](std::string metodo, std::string caminho, std::string corpo = "",
                    std::vector<std::pair<std::string, std::string>> cab = {}) {
    PedidoHttp p;
    p.metodo = std::move(metodo);
    p.url = sim_->Url(caminho);
    p.corpo = std::move(corpo);
    p.cabecalhos = std::move(cab);
    return p;
  };
  PedidoHttp basic = pedido("GET", "/healthcheckdatabase");
  basic.usuarioBasic = "quelmar";
  basic.senhaBasic = "s3nha:com:dois-pontos";

  const std::vector<Caso> casos = {
      {"GET", pedido("GET", "/healthcheckdatabase"), "GET", "", {{"authorization", ""}}, 200},
      {"POST form", pedido("POST", "/quelmar/cupom/v1/cancelarvenda", "JSON={\"a\":1}"), "POST", "JSON={\"a\":1}",
       {{"content-type", "application/x-www-form-urlencoded"}, {"expect", ""}}, 200},
      {"POST without body", pedido("POST", "/quelmar/versaoweb/v1/versaoweb"), "POST", "", {}, 200},
      {"PUT with own type", pedido("PUT", "/quelmar/cfe/v1/cfe", "{}", {{"Content-Type", "application/json"}}), "PUT",
       "{}", {{"content-type", "application/json"}}, 200},
      {"DELETE", pedido("DELETE", "/quelmar/controleedicao/v1/controleedicao"), "DELETE", "", {}, 200},
      {"DELETE with body", pedido("DELETE", "/quelmar/cfe/v1/cfe", "JSON=x"), "DELETE", "JSON=x", {}, 200},
      {"Datadog headers", pedido("POST", "/v1/input", "{\"message\":\"m\"}",
                                 {{"DD-API-KEY", "k"}, {"Accept", "*/*"}, {"Accept-Encoding", "gzip, deflate"},
                                  {"Content-Type", "application/json"}}),
       "POST", "{\"message\":\"m\"}",
       {{"dd-api-key", "k"}, {"accept", "*/*"}, {"content-type", "application/json"}}, 202},
      {"header with line break", pedido("GET", "/healthcheckdatabase", "", {{"X-A", "1\r\nX-Injetado: 2"}}), "GET", "",
       {{"x-injetado", ""}}, 200},
      {"Basic", basic, "GET", "",
       {{"authorization", "Basic cXVlbG1hcjpzM25oYTpjb206ZG9pcy1wb250b3M="}}, 200},
  };
  auto cliente = CriarClienteHttp();
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    sim_->LimparChamadas();
    const RespostaHttp r = cliente->Executar(caso.pedido);
    EXPECT_EQ(r.status, caso.status) << r.erro;
    EXPECT_TRUE(r.erro.empty());
    const json c = UltimaChamada();
    EXPECT_EQ(c["method"], caso.metodo);
    EXPECT_EQ(c["body"], caso.corpo);
    for (const auto& [nome, valor] : caso.cabecalhos) {
      SCOPED_TRACE(nome);
      if (*valor == '\0') {
        EXPECT_FALSE(c["headers"].contains(nome));
      } else {
        EXPECT_EQ(c["headers"].value(nome, std::string("<ausente>")), valor);
      }
    }
  }
}

TEST_F(ClienteHttpTeste, AddressKeepsQueryTextAndEscapesOnlyWhatCannotTravel) {
  struct Caso {
    const char* nome;
    const char* sufixo;
    const char* consulta;
  };
  const std::vector<Caso> casos = {
      {"double question mark", "??ANO=2024&MES=01", "?ANO=2024&MES=01"},
      {"caller's own encoding kept", "?JSON=%7B%22a%22%3A1%7D&B=a+b", "JSON=%7B%22a%22%3A1%7D&B=a+b"},
      {"raw JSON", "?JSON={\"a\":[1,2]}", "JSON={\"a\":[1,2]}"},
      {"blank", "?CT=application/json; charset=utf-8", "CT=application/json;%20charset=utf-8"},
      {"hash is data, not a fragment", "?OBS=item#2", "OBS=item%232"},
      {"line break", "?T=a\nb", "T=a%0Ab"},
      {"UTF-8", "?NOME=João", "NOME=João"},
  };
  auto cliente = CriarClienteHttp();
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    sim_->LimparChamadas();
    PedidoHttp p;
    p.url = sim_->Url(std::string("/healthcheckdatabase") + caso.sufixo);
    const RespostaHttp r = cliente->Executar(p);
    EXPECT_EQ(r.status, 200) << r.erro;
    EXPECT_EQ(UltimaChamada()["query"], caso.consulta);
  }
}

TEST_F(ClienteHttpTeste, ErrorStatusesComeBackWithTheirBody) {
  sim_->Roteirizar({{"path", "/healthcheckdatabase"}, {"status", 500}, {"body", "banco fora"}});
  PedidoHttp p;
  p.url = sim_->Url("/healthcheckdatabase");
  const RespostaHttp r = CriarClienteHttp()->Executar(p);
  EXPECT_EQ(r.status, 500);
  EXPECT_EQ(r.corpo, "banco fora");
  EXPECT_TRUE(r.erro.empty());
}

TEST_F(ClienteHttpTeste, NoAnswerIsStatusZeroWithAReasonAndNeverRaises) {
  sim_->Roteirizar({{"path", "/healthcheckdatabase"}, {"silent", true}});
  struct Caso {
    const char* nome;
    std::string url;
    long timeoutMs;
  };
  const std::vector<Caso> casos = {
      {"nobody listening", "http://127.0.0.1:" + std::to_string(PortaFechada()) + "/healthcheckdatabase", 5000},
      {"silent peer", sim_->Url("/healthcheckdatabase"), 300},
      {"malformed address", "http://[::1/x", 5000},
      {"scheme not allowed", "file:///etc/passwd", 5000},
      {"empty address", "", 5000},
  };
  auto cliente = CriarClienteHttp();
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    PedidoHttp p;
    p.url = caso.url;
    p.timeoutMs = caso.timeoutMs;
    RespostaHttp r;
    EXPECT_NO_THROW(r = cliente->Executar(p));
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.corpo.empty());
    EXPECT_FALSE(r.erro.empty());
  }
  sim_->LimparRoteiro();
}

TEST_F(ClienteHttpTeste, ProxyFromTheEnvironmentIsIgnoredUnlessAsked) {
  const std::string proxyMorto = "http://127.0.0.1:" + std::to_string(PortaFechada());
  setenv("http_proxy", proxyMorto.c_str(), 1);
  setenv("HTTP_PROXY", proxyMorto.c_str(), 1);
  unsetenv("no_proxy");
  unsetenv("NO_PROXY");
  PedidoHttp p;
  p.url = sim_->Url("/healthcheckdatabase");
  auto cliente = CriarClienteHttp();
  const RespostaHttp direto = cliente->Executar(p);
  p.proxyDoAmbiente = true;
  const RespostaHttp peloProxy = cliente->Executar(p);
  unsetenv("http_proxy");
  unsetenv("HTTP_PROXY");
  EXPECT_EQ(direto.status, 200) << direto.erro;
  EXPECT_EQ(peloProxy.status, 0);
}

TEST_F(ClienteHttpTeste, OneInstancePerThreadWorksInParallel) {
  constexpr int kLinhas = 8;
  constexpr int kChamadas = 5;
  std::vector<int> acertos(kLinhas, 0);
  std::vector<std::thread> linhas;
  for (int i = 0; i < kLinhas; ++i) {
    linhas.emplace_back([&, i] {
      auto cliente = CriarClienteHttp();
      for (int n = 0; n < kChamadas; ++n) {
        PedidoHttp p;
        p.metodo = "POST";
        p.url = sim_->Url("/quelmar/cupom/v1/cancelarvenda?L=" + std::to_string(i));
        p.corpo = "JSON=" + std::to_string(n);
        const RespostaHttp r = cliente->Executar(p);
        if (r.status == 200 && r.corpo.find("\"codigo\":200") != std::string::npos) ++acertos[i];
      }
    });
  }
  for (auto& t : linhas) t.join();
  for (int i = 0; i < kLinhas; ++i) EXPECT_EQ(acertos[i], kChamadas) << "thread " << i;
  EXPECT_EQ(sim_->Chamadas("/quelmar/cupom").size(), static_cast<size_t>(kLinhas * kChamadas));
}

// A peer whose certificate is not in the trusted store gets no call; trusting its
// certificate file, or switching the check off, reaches it.
TEST(ClienteHttpTls, PeerCertificateIsCheckedAgainstTheTrustedStore) {
  const auto pasta = std::filesystem::temp_directory_path() / ("tls-" + std::to_string(getpid()));
  std::filesystem::create_directories(pasta);
  const auto cert = teste::GerarCertificadoLoopback(pasta.string());
  {
    SimBackoffice sim({"--tls-cert", cert.certificado, "--tls-key", cert.chave});
    struct Caso {
      const char* nome;
      bool verificar;
      std::string arquivoCA;
      long status;
    };
    const std::vector<Caso> casos = {
        {"self-signed, system store", true, "", 0},
        {"self-signed, its file trusted", true, cert.certificado, 200},
        {"check switched off", false, "", 200},
    };
    auto cliente = CriarClienteHttp();
    for (const auto& caso : casos) {
      SCOPED_TRACE(caso.nome);
      PedidoHttp p;
      p.url = sim.Url("/healthcheckdatabase");
      p.verificarCertificado = caso.verificar;
      p.arquivoCA = caso.arquivoCA;
      const RespostaHttp r = cliente->Executar(p);
      EXPECT_EQ(r.status, caso.status) << r.erro;
      EXPECT_EQ(r.erro.empty(), caso.status != 0);
    }
  }
  std::filesystem::remove_all(pasta);
}

}  // namespace
}  // namespace zandrino
