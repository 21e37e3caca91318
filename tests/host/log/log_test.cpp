#include "host/log/log.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <thread>

#include "host/core/programa.h"
#include "host/log/destinos_log.h"
#include "host/settings/settings.h"
#include "platform/base/erro.h"

namespace zandrino {
namespace {

TEST(TraduzMensagemErroTest, AppliesTheTableInOrder) {
  struct Caso {
    const char* entrada;
    const char* saida;
  };
  const Caso casos[] = {
      {"X is not a valid date and time", "X Não é uma data e hora válida"},
      {"X is not a valid date", "X Não é uma data válida"},
      {"internal consistency check failed", "Banco de dados corrompido, necessário repará-lo."},
      {"Column unknown FOO", "Coluna não existe FOO"},
      {"arithmetic exception, numeric overflow, or string truncation\r\nstring right truncation\r\n"
       "expected length 10, actual 12",
       "Tentando gravar mais caracteres que o esperado em um campo string, tamanho do campo:  10, "
       "quantidade de caracteres a ser gravadas:  12"},
      {"nada a traduzir", "nada a traduzir"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.entrada);
    EXPECT_EQ(TraduzMensagemErro(caso.entrada), caso.saida);
  }
}

TEST(DescricaoRequisicaoTest, DescribesTheRequestWithoutSecrets) {
  Requisicao get;
  get.metodo = "GET";
  get.caminho = "/serasa/ini";
  get.consulta = {{"EMPRESA", "1"}, {"AUTHORIZATION", "Basic cXVlbG1hcjp0b2JydXZh"}};
  get.corpo = "ignorado";
  const std::string texto = DescricaoRequisicao(get);
  EXPECT_TRUE(std::regex_match(texto, std::regex("Url: /serasa/ini\r\nEMPRESA: 1\r\nAUTHORIZATION: Basic \\*\\*\\*\r\n"
                                                 "Method: GET\r\nMemória: [0-9]+; livre [0-9]+")))
      << texto;

  Requisicao post = get;
  post.metodo = "POST";
  post.consulta.clear();
  EXPECT_NE(DescricaoRequisicao(post).find("\r\nBody: ignorado\r\nMethod: POST\r\n"), std::string::npos);
}

class SalvarLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char modelo[] = "/tmp/zandrino-log-XXXXXX";
    pasta_ = mkdtemp(modelo);
    DefinirPrograma(pasta_, "zandrino");
    intake_.Post("/v1/input", [this](const httplib::Request& pedido, httplib::Response& resposta) {
      std::lock_guard lock(guarda_);
      recebidos_.push_back(pedido);
      resposta.status = 202;
    });
    porta_ = intake_.bind_to_any_port("127.0.0.1");
    escuta_ = std::thread([this] { intake_.listen_after_bind(); });
    // A stop before the accept loop runs would be lost.
    while (!intake_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    GravarIni("DATADOG", "URL", "http://127.0.0.1:" + std::to_string(porta_) + "/v1/input", CaminhoIni());
    GravarIni("DATADOG", "API_KEY", "chave-de-teste", CaminhoIni());
    registro_ = std::make_shared<RegistroEventosMemoria>();
    DefinirRegistroEventos(registro_);
  }
  void TearDown() override {
    intake_.stop();
    escuta_.join();
    DefinirRegistroEventos(std::make_shared<RegistroEventosSyslog>());
    std::filesystem::remove_all(pasta_);
  }
  std::vector<httplib::Request> Recebidos() {
    std::lock_guard lock(guarda_);
    return recebidos_;
  }

  std::string pasta_;
  httplib::Server intake_;
  int porta_ = 0;
  std::thread escuta_;
  std::mutex guarda_;
  std::vector<httplib::Request> recebidos_;
  std::shared_ptr<RegistroEventosMemoria> registro_;
};

TEST_F(SalvarLogTest, WritesTheEventLogAndSendsTheSameTextToDatadog) {
  Requisicao requisicao;
  requisicao.metodo = "GET";
  requisicao.caminho = "/cupom/estado";
  try {
    throw EZandrino("data is not a valid date and time");
  } catch (const std::exception& erro) {
    TLog::SalvarLog(erro, &requisicao);
  }
  auto entradas = registro_->Entradas();
  ASSERT_EQ(entradas.size(), 1u);
  EXPECT_EQ(entradas[0].origem, "zandrino");
  const std::string& texto = entradas[0].texto;
  EXPECT_EQ(texto.rfind("data Não é uma data e hora válida\r\n", 0), 0u) << texto;
  EXPECT_NE(texto.find("Url: /cupom/estado"), std::string::npos);
  // The stack was captured where the error was raised: frames of this program.
  EXPECT_NE(texto.find("test_host_log"), std::string::npos) << texto;
  EXPECT_EQ(texto.find("\r\nempty"), std::string::npos);

  ASSERT_TRUE(AguardarEnviosDatadog(10000));
  auto recebidos = Recebidos();
  ASSERT_EQ(recebidos.size(), 1u);
  EXPECT_EQ(recebidos[0].get_header_value("DD-API-KEY"), "chave-de-teste");
  auto json = nlohmann::ordered_json::parse(recebidos[0].body);
  std::vector<std::string> chaves;
  for (auto& item : json.items()) chaves.push_back(item.key());
  EXPECT_EQ(chaves, (std::vector<std::string>{"ddsource", "ddtags", "hostname", "message", "status", "stack"}));
  EXPECT_EQ(json["ddtags"], "env:prod,user:quelmar,versao:3.261.13.1,empresa:");
  EXPECT_EQ(json["status"], "Error");
  EXPECT_EQ(json["message"], texto + "\r\nEmpresa:");
}

TEST_F(SalvarLogTest, LibraryErrorsCarryTheEmptyStackAndAnUnreachableIntakeIsHarmless) {
  GravarIni("DATADOG", "URL", "http://127.0.0.1:9/v1/input", CaminhoIni());
  TLog::SalvarLog(std::runtime_error("falhou"));
  ASSERT_EQ(registro_->Entradas().size(), 1u);
  EXPECT_EQ(registro_->Entradas()[0].texto, "falhou\r\nempty");
  EXPECT_TRUE(AguardarEnviosDatadog(10000));
}

TEST_F(SalvarLogTest, ConcurrentTextLogAppendsLoseNoLine) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 100; ++i) GravaLogTexto("t" + std::to_string(t) + "-" + std::to_string(i), "", "", true);
    });
  for (auto& thread : threads) thread.join();
  std::ifstream arquivo(pasta_ + "/logs.txt");
  std::string linha;
  int linhas = 0;
  while (std::getline(arquivo, linha)) {
    EXPECT_TRUE(std::regex_match(linha, std::regex("\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d - t\\d-\\d+"))) << linha;
    ++linhas;
  }
  EXPECT_EQ(linhas, 800);
}

}  // namespace
}  // namespace zandrino
