#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <thread>
#include <vector>

#include "tools/backoffice_sim/sim_backoffice.h"

namespace zandrino::teste {
namespace {

using nlohmann::json;

httplib::Client Cliente(const SimBackoffice& sim, int leituraSegundos = 10) {
  httplib::Client c("127.0.0.1", sim.Porta());
  c.set_read_timeout(leituraSegundos);
  return c;
}

httplib::Result Chamar(httplib::Client& c, const std::string& metodo, const std::string& alvo,
                       const std::string& corpo = "") {
  if (metodo == "GET") return c.Get(alvo);
  if (metodo == "POST") return c.Post(alvo, corpo, "application/x-www-form-urlencoded");
  if (metodo == "PUT") return c.Put(alvo, corpo, "application/x-www-form-urlencoded");
  return c.Delete(alvo, corpo, "application/x-www-form-urlencoded");
}

bool EhMensagemOk(const std::string& corpo) {
  const json j = json::parse(corpo, nullptr, false);
  return j.is_object() && j.value("codigo", 0) == 200 && j.contains("mensagem") && j.contains("json");
}

class BackofficeSimTeste : public ::testing::Test {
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
  static SimBackoffice* sim_;
};
SimBackoffice* BackofficeSimTeste::sim_ = nullptr;

// Each web-API call the program makes gets an answer the calling code can read.
TEST_F(BackofficeSimTeste, EveryWebApiPathAnswersWhatItsCallerReads) {
  struct Caso {
    const char* nome;
    const char* metodo;
    const char* alvo;
    int status;
    std::function<bool(const std::string&)> corpoValido;
  };
  const std::vector<Caso> casos = {
      {"health", "GET", "/healthcheckdatabase", 200, [](const std::string& c) { return c == "ok"; }},
      {"version", "GET", "/quelmar/funcoes/v1/buscaversaoapiweb?", 200,
       [](const std::string& c) { return c == "3.261.13.1"; }},
      {"reports", "GET", "/quelmar/impressao/v1/retornarelatorios?", 200,
       [](const std::string& c) {
         // The program strips [ ] " and splits at "," without trimming.
         const json j = json::parse(c, nullptr, false);
         return j.is_array() && j.size() >= 2 && c.find(", ") == std::string::npos && j[0].is_string();
       }},
      {"version report", "POST", "/quelmar/versaoweb/v1/versaoweb?TIPO=ZANDRINO&VERSAO_WEB=3.261.13.1", 200, EhMensagemOk},
      {"cancelled sale", "POST", "/quelmar/cupom/v1/cancelarvenda?", 200, EhMensagemOk},
      {"coupon update", "POST", "/quelmar/cupom/v1/atualizarcupom??EMPRESA=1&USUARIO=2", 200, EhMensagemOk},
      {"sales register", "GET", "/quelmar/cupom/v1/gerarregistrosvendas??ANO=2024&MES=01", 200,
       [](const std::string& c) { return !c.empty() && c.find('\n') != std::string::npos; }},
      {"gerencial text", "GET", "/quelmar/cupom/v1/cupomgerencial??NRVENDA=1&NRCUPOM=1&EMPRESA=1&TIPO_REL_GERENCIAL=1", 200,
       [](const std::string& c) { return !c.empty() && c.front() != '{'; }},
      {"exchange voucher list", "GET", "/quelmar/cupom/v1/cupomgerencial??NRVENDA=1&NRCUPOM=1&EMPRESA=1&TIPO=1&LISTA=2", 200,
       [](const std::string& c) {
         const json j = json::parse(c, nullptr, false);
         return j.is_object() && j.contains("lista") && j["lista"].is_array() && !j["lista"].empty();
       }},
      {"gift card", "GET", "/quelmar/cupom/v1/cupomgerencialpresente?EMPRESA=1&JSON=x", 200,
       [](const std::string& c) {
         const json j = json::parse(httplib::detail::decode_url(c, true), nullptr, false);
         return j.is_object() && j.contains("lista") && j["lista"].is_array() && !j["lista"].empty();
       }},
      {"cfe put", "PUT", "/quelmar/cfe/v1/cfe?", 200, EhMensagemOk},
      {"cfe delete", "DELETE", "/quelmar/cfe/v1/cfe??ID=1&EMPRESA=1&USUARIO=u", 200, EhMensagemOk},
      {"cfe session", "POST", "/quelmar/cfe/v1/gravasessao?", 200, EhMensagemOk},
      {"edit control", "DELETE", "/quelmar/controleedicao/v1/controleedicao??TELA=IMPRESSAOCFE&VALOR=1&USUARIO=u", 200,
       EhMensagemOk},
      {"sale finished", "POST", "/quelmar/vendas/v1/finalizavenda??CODVENDA=1&EMPRESA=1&USUARIO=TEF", 200, EhMensagemOk},
      {"ishopp", "POST", "/quelmar/vendas/v1/ishopp??CODVEN=1&EMP_ID=1&NR_INTEGRACAO=9&EMPRESA=1", 200, EhMensagemOk},
      {"datadog intake", "POST", "/v1/input", 202, [](const std::string& c) { return c == "{}"; }},
      {"unknown path", "GET", "/quelmar/nada/v1/nada", 404, [](const std::string& c) { return !c.empty(); }},
      {"known path, wrong method", "GET", "/quelmar/cupom/v1/cancelarvenda?", 405,
       [](const std::string& c) { return !c.empty(); }},
  };
  auto c = Cliente(*sim_);
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    auto r = Chamar(c, caso.metodo, caso.alvo, "JSON={}");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, caso.status);
    EXPECT_TRUE(caso.corpoValido(r->body)) << r->body;
  }
}

TEST_F(BackofficeSimTeste, RecordsTheCallAsSentAndFiltersByPathPrefix) {
  auto c = Cliente(*sim_);
  httplib::Headers cabecalhos{{"Authorization", "Bearer abc"}};
  ASSERT_TRUE(c.Post("/quelmar/cupom/v1/cancelarvenda??A=1&B=%41", cabecalhos, "JSON={\"x\":1}",
                     "application/x-www-form-urlencoded"));
  ASSERT_TRUE(c.Get("/healthcheckdatabase"));

  const json cupom = sim_->Chamadas("/quelmar/cupom");
  ASSERT_EQ(cupom.size(), 1u);
  EXPECT_EQ(cupom[0]["method"], "POST");
  EXPECT_EQ(cupom[0]["path"], "/quelmar/cupom/v1/cancelarvenda");
  EXPECT_EQ(cupom[0]["query"], "?A=1&B=%41");
  EXPECT_EQ(cupom[0]["body"], "JSON={\"x\":1}");
  EXPECT_EQ(cupom[0]["headers"]["authorization"], "Bearer abc");
  EXPECT_EQ(cupom[0]["headers"]["content-type"], "application/x-www-form-urlencoded");
  EXPECT_FALSE(cupom[0]["time"].get<std::string>().empty());

  EXPECT_EQ(sim_->Chamadas().size(), 2u);
  sim_->LimparChamadas();
  EXPECT_TRUE(sim_->Chamadas().empty());
}

// A coupon of 252 items travels as one form field of tens of kilobytes:
// every report path takes it, as a real back office does.
TEST_F(BackofficeSimTeste, LargeFormBodiesOfRealCouponsAreAccepted) {
  json itens = json::array();
  for (int i = 1; i <= 252; ++i)
    itens.push_back({{"codItem", i}, {"descricao", "PRODUTO DE TESTE COM DESCRICAO LONGA " + std::to_string(i)},
                     {"quantidade", 1.5}, {"valorUnitario", 19.9}, {"aliquota", "T18,00"}, {"unidade", "UN"},
                     {"codBarras", "7891234567890"}, {"desconto", 0.0}, {"acrescimo", 0.0}});
  const json cupom = {{"codVenda", 252}, {"cancelado", true}, {"itens", itens}};
  std::string codificado;
  for (unsigned char ch : cupom.dump()) {
    char buf[4];
    if (std::isalnum(ch)) codificado += static_cast<char>(ch);
    else {
      std::snprintf(buf, sizeof buf, "%%%02X", ch);
      codificado += buf;
    }
  }
  const std::string corpo = "JSON=" + codificado;
  ASSERT_GT(corpo.size(), 8192u);  // the limit the simulator had
  auto c = Cliente(*sim_);
  for (const char* caminho : {"/quelmar/cupom/v1/atualizarcupom??EMPRESA=1&USUARIO=ana",
                              "/quelmar/cupom/v1/cancelarvenda?"}) {
    SCOPED_TRACE(caminho);
    auto resposta = c.Post(caminho, corpo, "application/x-www-form-urlencoded");
    ASSERT_TRUE(resposta);
    EXPECT_EQ(resposta->status, 200) << resposta->body;
  }
  const json chamadas = sim_->Chamadas("/quelmar/cupom");
  ASSERT_EQ(chamadas.size(), 2u);
  EXPECT_EQ(chamadas[0]["body"], corpo);
  EXPECT_EQ(chamadas[0]["body_size"], corpo.size());
  EXPECT_EQ(chamadas[0]["body_truncated"], false);

  // Several megabytes still pass.
  auto grande = c.Post("/quelmar/cupom/v1/atualizarcupom?", "JSON=" + std::string(6 * 1024 * 1024, 'x'),
                       "application/x-www-form-urlencoded");
  ASSERT_TRUE(grande);
  EXPECT_EQ(grande->status, 200);
}

// Under a stream of large bodies the record keeps a bounded part of each and
// drops the oldest calls, counting them.
TEST_F(BackofficeSimTeste, TheRecordOfCallsStaysBoundedUnderLargeBodies) {
  auto c = Cliente(*sim_, 60);
  const std::string corpo = "JSON=" + std::string(6 * 1024 * 1024, 'y');
  const int vezes = 20;
  for (int i = 0; i < vezes; ++i) {
    auto resposta = c.Post("/quelmar/vendas/v1/ishopp?", corpo, "application/x-www-form-urlencoded");
    ASSERT_TRUE(resposta);
    ASSERT_EQ(resposta->status, 200);
  }
  auto lista = c.Get("/__sim/calls");
  ASSERT_TRUE(lista);
  const json chamadas = json::parse(lista->body);
  size_t bytes = 0;
  for (const auto& chamada : chamadas) {
    EXPECT_EQ(chamada["body_size"], corpo.size());
    EXPECT_EQ(chamada["body_truncated"], true);
    bytes += chamada["body"].get<std::string>().size();
  }
  EXPECT_LE(bytes, 64u * 1024 * 1024);
  EXPECT_LT(chamadas.size(), static_cast<size_t>(vezes));
  EXPECT_EQ(std::stoul(lista->get_header_value("X-Sim-Calls-Dropped")) + chamadas.size(), static_cast<size_t>(vezes));
  // The newest calls are the ones kept.
  EXPECT_EQ(chamadas.back()["seq"].get<int>(), chamadas.front()["seq"].get<int>() + static_cast<int>(chamadas.size()) - 1);
}

TEST_F(BackofficeSimTeste, ScriptedRulesOverrideTheTableForTheirCountThenExpire) {
  sim_->Roteirizar({{"method", "GET"}, {"path", "/healthcheckdatabase"}, {"status", 500}, {"body", "fora"}, {"times", 2}});
  sim_->Roteirizar({{"method", "*"}, {"path", "/quelmar/cfe/v1/cfe"}, {"status", 400},
                    {"body", R"({"codigo":400,"mensagem":"CF-e rejeitado","json":""})"}});
  auto c = Cliente(*sim_);
  for (int i = 0; i < 2; ++i) {
    auto r = c.Get("/healthcheckdatabase");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 500);
    EXPECT_EQ(r->body, "fora");
  }
  auto depois = c.Get("/healthcheckdatabase");
  ASSERT_TRUE(depois);
  EXPECT_EQ(depois->status, 200);

  // "*" matches every method; no count means every call.
  EXPECT_EQ(Chamar(c, "PUT", "/quelmar/cfe/v1/cfe?")->status, 400);
  EXPECT_EQ(Chamar(c, "DELETE", "/quelmar/cfe/v1/cfe?")->status, 400);
  sim_->LimparRoteiro();
  EXPECT_EQ(Chamar(c, "PUT", "/quelmar/cfe/v1/cfe?")->status, 200);
}

TEST_F(BackofficeSimTeste, MalformedRulesAreRefused) {
  const std::vector<std::pair<const char*, std::string>> casos = {
      {"not json", "{"},
      {"not an object", "[1]"},
      {"no path", R"({"status":500})"},
      {"relative path", R"({"path":"x","status":500})"},
      {"status out of range", R"({"path":"/x","status":99})"},
      {"zero times", R"({"path":"/x","times":0})"},
      {"negative delay", R"({"path":"/x","delay_ms":-1})"},
  };
  auto c = Cliente(*sim_);
  for (const auto& [nome, corpo] : casos) {
    SCOPED_TRACE(nome);
    auto r = c.Post("/__sim/script", corpo, "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
  }
}

// A silent rule holds its callers without an answer while every other call is still
// served: the program's time-outs are tested against it, in parallel with other work.
TEST_F(BackofficeSimTeste, SilentCallsAreHeldWhileManyOtherConnectionsAreServed) {
  sim_->Roteirizar({{"method", "GET"}, {"path", "/healthcheckdatabase"}, {"silent", true}});
  constexpr int kSilenciosas = 4;
  constexpr int kOutras = 32;
  std::atomic<int> semResposta{0};
  std::atomic<int> atendidas{0};
  std::vector<std::thread> linhas;
  for (int i = 0; i < kSilenciosas; ++i) {
    linhas.emplace_back([&] {
      auto c = Cliente(*sim_, 1);
      if (!c.Get("/healthcheckdatabase")) ++semResposta;
    });
  }
  for (int i = 0; i < kOutras; ++i) {
    linhas.emplace_back([&] {
      auto c = Cliente(*sim_);
      auto r = c.Get("/quelmar/funcoes/v1/buscaversaoapiweb?");
      if (r && r->status == 200) ++atendidas;
    });
  }
  for (auto& t : linhas) t.join();
  EXPECT_EQ(semResposta, kSilenciosas);
  EXPECT_EQ(atendidas, kOutras);
  EXPECT_EQ(sim_->Chamadas("/healthcheckdatabase").size(), static_cast<size_t>(kSilenciosas));
}

TEST(BackofficeSimProcesso, VersionIsSettableAndRecordFileHasOneLinePerCall) {
  SimBackoffice sim({"--api-version", "9.9.9.9"});
  // The record file goes into the run's folder, which exists once the sim is up.
  SimBackoffice comRegistro({"--record", sim.Pasta() + "/chamadas.jsonl"});
  auto c = Cliente(sim);
  auto r = c.Get("/quelmar/funcoes/v1/buscaversaoapiweb?");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->body, "9.9.9.9");

  auto c2 = Cliente(comRegistro);
  ASSERT_TRUE(c2.Get("/healthcheckdatabase"));
  ASSERT_TRUE(c2.Post("/v1/input", "{\"message\":\"x\"}", "application/json"));
  ASSERT_TRUE(c2.Get("/__sim/calls"));  // control calls are not recorded
  std::ifstream arquivo(sim.Pasta() + "/chamadas.jsonl");
  std::vector<json> linhas;
  for (std::string linha; std::getline(arquivo, linha);) linhas.push_back(json::parse(linha));
  ASSERT_EQ(linhas.size(), 2u);
  EXPECT_EQ(linhas[0]["path"], "/healthcheckdatabase");
  EXPECT_EQ(linhas[1]["body"], "{\"message\":\"x\"}");
}

TEST(BackofficeSimProcesso, StopsCleanlyOnSigtermWhileACallIsHeld) {
  SimBackoffice sim;
  sim.Roteirizar({{"path", "/healthcheckdatabase"}, {"silent", true}});
  std::thread preso([&] {
    auto c = Cliente(sim, 30);
    c.Get("/healthcheckdatabase");
  });
  // The held call is recorded on arrival; stop only once it is inside the sim.
  for (int i = 0; i < 500 && sim.Chamadas().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(sim.Chamadas().size(), 1u);
  EXPECT_EQ(sim.Parar(), 0);
  preso.join();
}

}  // namespace
}  // namespace zandrino::teste
