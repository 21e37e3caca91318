#include "host/log/log.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <thread>

#include "host/core/programa.h"
#include "host/log/destinos_log.h"
#include "host/log/envio_datadog.h"
#include "host/log/mascara_segredos.h"
#include "host/settings/settings.h"
#include "platform/base/erro.h"

namespace zandrino {
namespace {

bool Aguardar(const std::function<bool()>& condicao, int limiteMs = 10000) {
  auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(limiteMs);
  while (std::chrono::steady_clock::now() < limite) {
    if (condicao()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return condicao();
}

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

// The system log keeps each entry's weight: failures as errors, notable
// events that are no failure as information. Datadog gets both, as before.
TEST_F(SalvarLogTest, EntriesCarryTheirPriorityToTheSystemLog) {
  TLog::SalvarLog(std::runtime_error("falhou"));
  TLog::SalvarLogTexto("Erro ao imprimir itens do cupom");
  TLog::SalvarLogInformacao("Tentativa de fechar zandrino");
  auto entradas = registro_->Entradas();
  ASSERT_EQ(entradas.size(), 3u);
  EXPECT_EQ(entradas[0].prioridade, PrioridadeEvento::Erro);
  EXPECT_EQ(entradas[1].prioridade, PrioridadeEvento::Erro);
  EXPECT_EQ(entradas[2].prioridade, PrioridadeEvento::Informacao);
  EXPECT_EQ(entradas[2].texto, "Tentativa de fechar zandrino\r\nempty");
  ASSERT_TRUE(AguardarEnviosDatadog(10000));
  EXPECT_EQ(Recebidos().size(), 3u);
}

TEST_F(SalvarLogTest, WithoutTheShopsKeyNothingLeavesForDatadog) {
  GravarIni("DATADOG", "API_KEY", "", CaminhoIni());
  TLog::SalvarLog(std::runtime_error("sem chave"));
  ASSERT_EQ(registro_->Entradas().size(), 1u);
  ASSERT_TRUE(AguardarEnviosDatadog(10000));
  EXPECT_TRUE(Recebidos().empty());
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

namespace zandrino {
namespace {

TEST(MascaraSegredosTest, QueryKeysAreMaskedWhateverTheirSpelling) {
  struct Caso {
    const char* nome;
    const char* consulta;
    const char* esperado;
  };
  const Caso casos[] = {
      {"plain", "authorization=Basic%20cXVl&x=1", "authorization=Basic ***&x=1"},
      {"upper case", "AUTHORIZATION=Basic+cXVl", "AUTHORIZATION=Basic ***"},
      {"percent-encoded key", "%61uthorization=Basic%20cXVl", "%61uthorization=Basic ***"},
      {"fully encoded key", "%41%55%54%48%4f%52%49%5a%41%54%49%4f%4e=cXVl", "%41%55%54%48%4f%52%49%5a%41%54%49%4f%4e=***"},
      {"password keys", "SENHA=x&token=y&empresa=1", "SENHA=***&token=***&empresa=1"},
      {"nothing secret", "empresa=1&usuario=2", "empresa=1&usuario=2"},
      {"Base64 holding + without a scheme", "authorization=cXVl+bWFy%2Bc3Q%3D&x=1", "authorization=***&x=1"},
      {"Base64 holding + after its scheme", "authorization=Basic+cXVl+bWFy", "authorization=Basic ***"},
      {"the same credential elsewhere, in other encodings", "authorization=cXVl+bWFy&eco=cXVl%20bWFy&e2=cXVl+bWFy",
       "authorization=***&eco=***&e2=***"},
      {"SAT activation code, both spellings", "codigoDeAtivacao=12345678&CODIGOATIVACAO=87654321&c=1",
       "codigoDeAtivacao=***&CODIGOATIVACAO=***&c=1"},
      {"CSC as a whole name only", "CSC=ABCDEF&idCSC=1&descricao=x", "CSC=***&idCSC=1&descricao=x"},
      {"emp_csrt inside encoded JSON", "EMPRESA=%7B%22a%22%3A%7B%22emp_csrt%22%3A%22CSRT123%22%7D%2C%22emp_csrt_id%22%3A%221%22%7D",
       "EMPRESA=%7B%22a%22%3A%7B%22emp_csrt%22%3A%22***%22%7D%2C%22emp_csrt_id%22%3A%221%22%7D"},
      {"emp_csrt inside plain JSON", R"(EMPRESA={"emp_csrt":"CSRT123"})", R"(EMPRESA={"emp_csrt":"***"})"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    EXPECT_EQ(MascararConsulta(caso.consulta), caso.esperado);
  }
}

TEST(MascaraSegredosTest, BodiesKeepNoSecretAndAreCutTo2KB) {
  struct Caso {
    const char* nome;
    std::string corpo;
    std::string esperado;
  };
  const Caso casos[] = {
      {"json strings and numbers", R"({"usuario":"ana","senha":"s3gr3d0","Token" : 12345,"ok":true})",
       R"({"usuario":"ana","senha":"***","Token" : ***,"ok":true})"},
      {"nested card data", R"({"venda":{"nrCartaoPresente":"6035 1234","cvv":"123","valor":10}})",
       R"({"venda":{"nrCartaoPresente":"***","cvv":"***","valor":10}})"},
      {"escaped key and quote in value", R"({"\u0073enha":"a\"b","x":"senha"})", R"({"\u0073enha":"***","x":"senha"})"},
      {"form fields", "usuario=ana&password=abc%26d&chave=k", "usuario=ana&password=***&chave=***"},
      {"form field holding encoded json", "JSON=%7B%22senha%22%3A%22x%22%7D",
       "JSON=%7B%22senha%22%3A%22***%22%7D"},
      {"json cut inside a secret", R"({"senha":"abc)", "{\"senha\":\"***\""},
      {"plain text", "corpo", "corpo"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    EXPECT_EQ(CorpoParaLog(caso.corpo), caso.esperado);
  }
  // Cut at 2 KB, never inside a UTF-8 character, with a marker of the rest.
  std::string grande = std::string(kLimiteCorpoLog - 1, 'a') + "é" + std::string(10 * 1024 * 1024, 'b');
  std::string cortado = CorpoParaLog(grande);
  EXPECT_EQ(cortado, std::string(kLimiteCorpoLog - 1, 'a') + "[... " + std::to_string(grande.size() - kLimiteCorpoLog + 1) +
                         " bytes omitidos]");
  // A secret right at the cut is still masked.
  std::string noLimite = std::string(kLimiteCorpoLog - 12, ' ') + R"({"senha":"segredo-longo"})";
  EXPECT_EQ(CorpoParaLog(noLimite).find("segredo"), std::string::npos);
}

TEST(MascaraSegredosTest, ActivationCodesAndDeclaredNamesAreMaskedAtAnyDepth) {
  EXPECT_EQ(CorpoParaLog(R"({"cfe":{"codigoAtivacao":"12345678","signAc":"abc"},"csrt":"x"})"),
            R"({"cfe":{"codigoAtivacao":"***","signAc":"abc"},"csrt":"***"})");
  DefinirNomesSecretosAdicionais({" signAc ", ""});
  EXPECT_EQ(CorpoParaLog(R"({"cfe":{"SIGNAC":"abc","signAcX":"y"}})"), R"({"cfe":{"SIGNAC":"***","signAcX":"y"}})");
  DefinirNomesSecretosAdicionais({});
  EXPECT_EQ(CorpoParaLog(R"({"signAc":"abc"})"), R"({"signAc":"abc"})");
  // Decoded query values: by name, JSON inside, and an authorization's scheme kept only when it is one.
  EXPECT_EQ(MascararValorDecodificado("EMPRESA", R"({"emp_csrt":"k"})"), R"({"emp_csrt":"***"})");
  EXPECT_EQ(MascararValorDecodificado("authorization", "cXVl+bWFy"), "***");
  EXPECT_EQ(MascararValorDecodificado("authorization", "Bearer cXVl+bWFy"), "Bearer ***");
  EXPECT_EQ(SemSegredos("a=cXVl%2BbWFy b=cxvl c=cXVl+bWFy", {"cXVl+bWFy", "abc"}), "a=*** b=cxvl c=***");
  EXPECT_EQ(SemSegredos("x Zm9vYmFy c2V/eA== y", SegredosDaConsulta("a=1&authorization=Zm9vYmFy+c2V%2FeA%3D%3D&b=2")),
            "x *** y");
}

TEST(MascaraSegredosTest, ControlCharactersAreEscaped) {
  EXPECT_EQ(EscaparControles("a\r\nb\tc\x1b[2Jd\x7f\x01"), "a\\r\\nb\\tc\\x1B[2Jd\\x7F\\x01");
  EXPECT_EQ(EscaparControles("ação"), "ação");
}

TEST(DescricaoRequisicaoTest, BodyIsCutAndMasked) {
  Requisicao post;
  post.metodo = "POST";
  post.caminho = "/x";
  post.corpo = R"({"senha":"s3gr3d0","dados":")" + std::string(10 * 1024 * 1024, 'x') + "\"}";
  const std::string texto = DescricaoRequisicao(post);
  EXPECT_LT(texto.size(), 3000u);
  EXPECT_EQ(texto.find("s3gr3d0"), std::string::npos);
  EXPECT_NE(texto.find("bytes omitidos]"), std::string::npos);
}

// The intake hangs while entries pile up: each queued entry stays small, the
// queue stays bounded, and once the intake answers again it learns how many
// entries were dropped.
TEST_F(SalvarLogTest, AHungIntakeKeepsTheQueueBoundedAndHearsOfTheDroppedEntries) {
  std::mutex pendura;
  std::condition_variable soltar;
  bool solto = false;
  std::atomic<int> chegaram{0};
  httplib::Server lento;
  std::vector<std::string> corpos;
  std::mutex guardaCorpos;
  lento.Post("/v1/input", [&](const httplib::Request& pedido, httplib::Response& resposta) {
    ++chegaram;
    std::unique_lock lock(pendura);
    soltar.wait(lock, [&] { return solto; });
    std::lock_guard g(guardaCorpos);
    corpos.push_back(pedido.body);
    resposta.status = 202;
  });
  int porta = lento.bind_to_any_port("127.0.0.1");
  std::thread escuta([&] { lento.listen_after_bind(); });
  while (!lento.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  GravarIni("DATADOG", "URL", "http://127.0.0.1:" + std::to_string(porta) + "/v1/input", CaminhoIni());

  Requisicao requisicao;
  requisicao.metodo = "POST";
  requisicao.caminho = "/cupom/imprimecupom";
  requisicao.corpo = std::string(1024 * 1024, 'x');
  const int total = 1500;
  TLog::SalvarLog(std::runtime_error("primeira"), &requisicao);
  ASSERT_TRUE(Aguardar([&] { return chegaram == 1; }));  // the first send now hangs
  for (int i = 1; i < total; ++i) TLog::SalvarLog(std::runtime_error("erro " + std::to_string(i)), &requisicao);
  const uint64_t descartados = EnvioDatadog::Instancia().Descartados();
  EXPECT_GT(descartados, 0u);

  {
    std::lock_guard lock(pendura);
    solto = true;
  }
  soltar.notify_all();
  ASSERT_TRUE(AguardarEnviosDatadog(60000));
  lento.stop();
  escuta.join();

  std::lock_guard g(guardaCorpos);
  size_t entradas = 0;
  std::string aviso;
  for (const auto& corpo : corpos) {
    EXPECT_LT(corpo.size(), 8 * 1024u);
    auto mensagem = nlohmann::json::parse(corpo)["message"].get<std::string>();
    if (mensagem.find("descartadas") != std::string::npos)
      aviso = mensagem;
    else
      ++entradas;
  }
  EXPECT_EQ(aviso.rfind(std::to_string(descartados) + " entradas do log de erros descartadas", 0), 0u) << aviso;
  EXPECT_EQ(entradas + descartados, static_cast<size_t>(total));
  EXPECT_EQ(EnvioDatadog::Instancia().Descartados(), 0u);
}

}  // namespace
}  // namespace zandrino
