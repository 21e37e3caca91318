// The middleware chain and the service-host routes, through the real binary.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "servico_teste.h"

namespace zandrino::teste {
namespace {

class CadeiaTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    servico_ = new ServicoTeste();
    servico_->IniciarSimulador();
    ASSERT_TRUE(servico_->IniciarServico()) << servico_->SaidaServico();
  }
  static void TearDownTestSuite() {
    delete servico_;
    servico_ = nullptr;
  }
  static ServicoTeste* servico_;
};
ServicoTeste* CadeiaTest::servico_ = nullptr;

TEST_F(CadeiaTest, PreflightPassesBeforeAuthenticationWithTheCrossOriginHeaders) {
  auto cliente = servico_->Cliente(false);
  // The web API's own origin is allowed without any setting.
  const std::string origem = "http://127.0.0.1:" + std::to_string(servico_->PortaSimulador());
  httplib::Headers cabecalhos = {{"Origin", origem},
                                 {"Access-Control-Request-Method", "GET"},
                                 {"Access-Control-Request-Private-Network", "true"}};
  auto resposta = cliente.Options("/qualquer/caminho", cabecalhos);
  ASSERT_TRUE(resposta);
  EXPECT_EQ(resposta->status, 204);
  EXPECT_EQ(resposta->body, "");
  EXPECT_EQ(resposta->get_header_value("Access-Control-Allow-Origin"), "*");
  EXPECT_EQ(resposta->get_header_value("Access-Control-Allow-Credentials"), "true");
  EXPECT_EQ(resposta->get_header_value("Access-Control-Allow-Methods"), "*");
  EXPECT_EQ(resposta->get_header_value("Access-Control-Expose-Headers"), "*");
  EXPECT_NE(resposta->get_header_value("Access-Control-Allow-Headers").find("Authorization"),
            std::string::npos);
  EXPECT_EQ(resposta->get_header_value("Access-Control-Allow-Private-Network"), "true");
}

TEST_F(CadeiaTest, AuthenticationOutcomes) {
  struct Caso {
    const char* nome;
    const char* cabecalho;  // nullptr: none
    const char* caminho;
    int status;
    const char* corpo;
  };
  const Caso casos[] = {
      {"no credentials", nullptr, "/cupom/estado", 401, "Authorization not found"},
      {"bearer", "Bearer abc", "/conexao/conexao", 401, "Invalid authorization type"},
      {"wrong pair", "Basic cXVlbG1hcjplcnJhZGE=", "/conexao/conexao", 401, "Unauthorized"},
      {"garbage after basic", "Basic %%%", "/conexao/conexao", 401, "Unauthorized"},
      {"padding alone", "Basic ====", "/conexao/conexao", 401, "Unauthorized"},
      {"capital BASIC, right pair", "BASIC cXVlbG1hcjp0b2JydXZh", "/conexao/conexao", 200, "ok"},
      {"query parameter", nullptr, "/conexao/conexao?authorization=Basic%20cXVlbG1hcjp0b2JydXZh", 200,
       "ok"},
      {"no route", "Basic cXVlbG1hcjp0b2JydXZh", "/nao/existe", 404, "Not Found"},
      {"verb not registered", "Basic cXVlbG1hcjp0b2JydXZh", "/atualizador/salvaemplogada", 405,
       "Method Not Allowed"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    auto cliente = servico_->Cliente(false);
    httplib::Headers cabecalhos;
    if (caso.cabecalho) cabecalhos.emplace("Authorization", caso.cabecalho);
    auto resposta = cliente.Get(caso.caminho, cabecalhos);
    ASSERT_TRUE(resposta);
    EXPECT_EQ(resposta->status, caso.status);
    EXPECT_EQ(resposta->body, caso.corpo);
    if (caso.status == 401)
      EXPECT_EQ(resposta->get_header_value("WWW-Authenticate"), "Basic realm=\"Enter credentials\"");
  }
}

TEST_F(CadeiaTest, QueryKeysDifferingOnlyInCaseFailWith400AndAnErrorEntry) {
  servico_->ClienteSimulador().Delete("/__sim/calls");
  auto resposta = servico_->Cliente().Get("/conexao/conexao?empresa=1&Empresa=2");
  ASSERT_TRUE(resposta);
  EXPECT_EQ(resposta->status, 400);
  EXPECT_EQ(resposta->body, "Duplicates not allowed");
  // The error entry reaches the Datadog intake with the request described.
  ASSERT_TRUE(Aguardar([&] { return servico_->ChamadasSimulador("/v1/input").find("Duplicates") !=
                                    std::string::npos; }));
  auto chamadas = servico_->ChamadasSimulador("/v1/input");
  EXPECT_NE(chamadas.find("Url: /conexao/conexao"), std::string::npos);
  EXPECT_NE(chamadas.find("Method: GET"), std::string::npos);
}

TEST_F(CadeiaTest, ConditionalGetAnswers304WhenTheDigestMatches) {
  auto cliente = servico_->Cliente();
  auto igual = cliente.Get("/conexao/conexao", {{"If-None-Match", "444bcb3a3fcf8389296c49467f27e1d6"}});
  ASSERT_TRUE(igual);
  EXPECT_EQ(igual->status, 304);
  EXPECT_EQ(igual->body, "");
  auto diferente = cliente.Get("/conexao/conexao", {{"If-None-Match", "outro"}});
  ASSERT_TRUE(diferente);
  EXPECT_EQ(diferente->status, 200);
  EXPECT_EQ(diferente->body, "ok");
}

TEST_F(CadeiaTest, PlainTextAnswersAreNeverCompressed) {
  auto resposta = servico_->Cliente().Get("/conexao/conexao", {{"Accept-Encoding", "gzip, deflate, br"}});
  ASSERT_TRUE(resposta);
  EXPECT_EQ(resposta->get_header_value("Content-Encoding"), "");
  EXPECT_EQ(resposta->body, "ok");
}

TEST_F(CadeiaTest, SalvaEmpLogadaWritesTheCompanyOrAnswersTheMissingItem) {
  auto cliente = servico_->Cliente();
  auto gravou = cliente.Post("/atualizador/salvaemplogada?empresa_logada=12", "", "text/plain");
  ASSERT_TRUE(gravou);
  EXPECT_EQ(gravou->status, 200);
  EXPECT_EQ(gravou->body, "ok");
  EXPECT_NE(LerTexto(servico_->CaminhoIni()).find("EMP_UTILIZADA=12"), std::string::npos);

  auto faltou = cliente.Post("/atualizador/salvaemplogada", "", "text/plain");
  ASSERT_TRUE(faltou);
  EXPECT_EQ(faltou->status, 400);
  EXPECT_EQ(faltou->body, "Item not found");
}

TEST_F(CadeiaTest, AccessLogHasOneLinePerRequestWithCredentialsMasked) {
  auto cliente = servico_->Cliente(false);
  auto resposta =
      cliente.Post("/conexao/conexao?authorization=Basic%20cXVlbG1hcjp0b2JydXZh&x=1", "corpo", "text/plain");
  ASSERT_TRUE(resposta);
  std::time_t agora = std::time(nullptr);
  std::tm local{};
  localtime_r(&agora, &local);
  char nome[40];
  std::strftime(nome, sizeof nome, "access_%Y-%m-%d.log", &local);
  const std::string caminho = servico_->Pasta() + "/log_zandrino/" + std::string(nome);
  ASSERT_TRUE(Aguardar([&] { return LerTexto(caminho).find("POST /conexao/conexao") != std::string::npos; }));
  std::string log = LerTexto(caminho);
  auto inicio = log.find("127.0.0.1 [");
  auto linha = log.substr(log.rfind('\n', log.find("POST /conexao/conexao")) + 1);
  linha = linha.substr(0, linha.find('\n'));
  EXPECT_NE(inicio, std::string::npos);
  EXPECT_NE(linha.find("\"POST /conexao/conexao HTTP/1.1\" 405 18 \"Parametros: authorization=Basic ***&x=1\" "
                       "\"Request: corpo\" \"Resposta: Method Not Allowed\""),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("cXVlbG1hcjp0b2JydXZh"), std::string::npos);
}

TEST_F(CadeiaTest, BureauSettingsRoutes) {
  servico_->GravarIni("BOAVISTA_CDL", "CODIGOCDL", "123");
  servico_->GravarIni("BOAVISTA_CDL", "SENHA", "segredo");
  auto cliente = servico_->Cliente();
  auto boaVista = cliente.Get("/boavista/ini");
  ASSERT_TRUE(boaVista);
  EXPECT_EQ(boaVista->status, 200);
  auto envelope = nlohmann::ordered_json::parse(boaVista->body);
  EXPECT_EQ(envelope["codigo"], 200);
  EXPECT_EQ(envelope["json"], "");
  auto ini = nlohmann::ordered_json::parse(envelope["mensagem"].get<std::string>());
  std::vector<std::string> chaves;
  for (auto& item : ini.items()) chaves.push_back(item.key());
  EXPECT_EQ(chaves, (std::vector<std::string>{"bvcdlCodigoCdl", "bvcdlCodigoAssociado", "bvcdlCodigoFilial",
                                              "bvcdlSenha", "bvcdlUsuario", "bvcdlWsdl", "bvcdlUrl",
                                              "bvcdlWsdlConsulta", "bvcdlUrlConsulta"}));
  EXPECT_EQ(ini["bvcdlCodigoCdl"], "123");
  EXPECT_EQ(ini["bvcdlUsuario"], "");
  // The password is never sent back.
  EXPECT_EQ(boaVista->body.find("segredo"), std::string::npos);

  auto semEmpresa = cliente.Get("/serasa/ini?empresa=");
  ASSERT_TRUE(semEmpresa);
  EXPECT_EQ(semEmpresa->status, 400);
  EXPECT_EQ(semEmpresa->body,
            "{\"codigo\":400,\"mensagem\":\"Parametros em branco ou não informados: EMPRESA\",\"json\":\"\"}");
  auto comEmpresa = cliente.Get("/serasa/ini?empresa=1");
  ASSERT_TRUE(comEmpresa);
  EXPECT_EQ(comEmpresa->status, 200);
  EXPECT_EQ(comEmpresa->body, "");
}

}  // namespace
}  // namespace zandrino::teste
