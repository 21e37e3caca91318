// What the service lets in and what it writes down: allowed origins, failed
// logins, settings values from requests and the access log, through the real
// binary.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>

#include "servico_teste.h"

namespace zandrino::teste {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCredenciais = "Basic cXVlbG1hcjp0b2JydXZh";  // quelmar:tobruva
constexpr const char* kErradas = "Basic cXVlbG1hcjplcnJhZGE=";      // quelmar:errada

// One raw HTTP/1.1 exchange from the given local address (127.0.0.0/8 all
// reach the loopback), so tests can be "another machine" and send bytes a
// client library would clean up.
std::string PedidoBruto(const std::string& origem, int porta, const std::string& pedido) {
  int soquete = socket(AF_INET, SOCK_STREAM, 0);
  if (soquete < 0) return {};
  timeval espera{10, 0};
  setsockopt(soquete, SOL_SOCKET, SO_RCVTIMEO, &espera, sizeof espera);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  inet_pton(AF_INET, origem.c_str(), &local.sin_addr);
  sockaddr_in destino{};
  destino.sin_family = AF_INET;
  destino.sin_port = htons(static_cast<uint16_t>(porta));
  inet_pton(AF_INET, "127.0.0.1", &destino.sin_addr);
  std::string resposta;
  if (bind(soquete, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
      connect(soquete, reinterpret_cast<sockaddr*>(&destino), sizeof destino) == 0 &&
      send(soquete, pedido.data(), pedido.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(pedido.size())) {
    char buffer[4096];
    ssize_t n;
    while ((n = recv(soquete, buffer, sizeof buffer, 0)) > 0) resposta.append(buffer, static_cast<size_t>(n));
  }
  close(soquete);
  return resposta;
}

int StatusDe(const std::string& resposta) {
  return resposta.size() > 12 ? std::atoi(resposta.c_str() + 9) : 0;
}

std::string GetComCredenciais(const std::string& caminho, const std::string& autorizacao) {
  return "GET " + caminho + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: " + autorizacao +
         "\r\nConnection: close\r\n\r\n";
}

class PoliticaTest : public ::testing::Test {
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
  static std::string OrigemWebApi() { return "http://127.0.0.1:" + std::to_string(servico_->PortaSimulador()); }
  static ServicoTeste* servico_;
};
ServicoTeste* PoliticaTest::servico_ = nullptr;

TEST_F(PoliticaTest, OnlyAllowedOriginsGetCrossOriginAndPrivateNetworkAnswers) {
  struct Caso {
    const char* nome;
    const char* ajuste;  // Servidor/OrigensPermitidas; nullptr: as the test left it
    std::string origem;  // empty: no Origin header
    bool permitida;
  };
  const Caso casos[] = {
      {"default: a foreign page", "", "http://evil.example", false},
      {"default: an opaque origin", nullptr, "null", false},
      {"default: the web API's own origin", nullptr, OrigemWebApi(), true},
      {"default: the web API over https", nullptr, "https://127.0.0.1:" + std::to_string(servico_->PortaSimulador()),
       true},
      {"no Origin at all (a program)", nullptr, "", true},
      {"list: listed origin", "https://loja.exemplo:8443 ; http://Outra.Exemplo/", "http://outra.exemplo", true},
      {"list: the web API is no longer implied", nullptr, OrigemWebApi(), false},
      {"list: foreign page", nullptr, "http://evil.example", false},
      {"loopback: a page at localhost for a listed 127.0.0.1", "http://127.0.0.1:8080", "http://localhost:8080", true},
      {"loopback: the same page at [::1]", nullptr, "http://[::1]:8080", true},
      {"loopback: another port", nullptr, "http://localhost:8081", false},
      {"loopback: another scheme", nullptr, "https://localhost:8080", false},
      {"star: every origin as before", "*", "http://evil.example", true},
      {"star: opaque origin", nullptr, "null", true},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    if (caso.ajuste) servico_->GravarIni("Servidor", "OrigensPermitidas", caso.ajuste);
    httplib::Headers preflight = {{"Access-Control-Request-Method", "POST"},
                                  {"Access-Control-Request-Private-Network", "true"}};
    httplib::Headers simples;
    if (!caso.origem.empty()) {
      preflight.emplace("Origin", caso.origem);
      simples.emplace("Origin", caso.origem);
    }
    auto opcoes = servico_->Cliente(false).Options("/cupom/estado", preflight);
    auto get = servico_->Cliente().Get("/conexao/conexao", simples);
    ASSERT_TRUE(opcoes);
    ASSERT_TRUE(get);
    if (caso.permitida) {
      EXPECT_EQ(opcoes->status, 204);
      EXPECT_EQ(opcoes->body, "");
      EXPECT_EQ(opcoes->get_header_value("Access-Control-Allow-Origin"), "*");
      EXPECT_EQ(opcoes->get_header_value("Access-Control-Allow-Credentials"), "true");
      EXPECT_EQ(opcoes->get_header_value("Access-Control-Allow-Headers"), "*, Authorization");
      EXPECT_EQ(opcoes->get_header_value("Access-Control-Allow-Methods"), "*");
      EXPECT_EQ(opcoes->get_header_value("Access-Control-Expose-Headers"), "*");
      EXPECT_EQ(opcoes->get_header_value("Access-Control-Allow-Private-Network"), "true");
      EXPECT_EQ(get->status, 200);
      EXPECT_EQ(get->body, "ok");
      EXPECT_EQ(get->get_header_value("Access-Control-Allow-Origin"), "*");
    } else {
      EXPECT_EQ(opcoes->status, 403);
      EXPECT_FALSE(opcoes->has_header("Access-Control-Allow-Origin"));
      EXPECT_FALSE(opcoes->has_header("Access-Control-Allow-Private-Network"));
      EXPECT_EQ(get->status, 403);
      EXPECT_FALSE(get->has_header("Access-Control-Allow-Origin"));
      EXPECT_NE(get->body, "ok");
    }
  }
  servico_->GravarIni("Servidor", "OrigensPermitidas", "");
}

TEST_F(PoliticaTest, SettingsValuesWithControlCharactersAreRefused) {
  auto cliente = servico_->Cliente();
  ASSERT_EQ(cliente.Post("/atualizador/salvaemplogada?empresa_logada=12", "", "text/plain")->status, 200);
  const std::string antes = LerTexto(servico_->CaminhoIni());
  for (const char* valor : {"1%002", "1%0A%5BAUTENTICACAO%5D%0ASENHA%3Dx", "1%0D", "%1B%5B2J"}) {
    SCOPED_TRACE(valor);
    auto resposta = cliente.Post(("/atualizador/salvaemplogada?empresa_logada=" + std::string(valor)).c_str(), "",
                                 "text/plain");
    ASSERT_TRUE(resposta);
    EXPECT_EQ(resposta->status, 400);
    EXPECT_NE(resposta->body.find("caractere de controle"), std::string::npos) << resposta->body;
    EXPECT_EQ(LerTexto(servico_->CaminhoIni()), antes);
  }
}

TEST_F(PoliticaTest, AccessLogCutsBodiesMasksSecretsAndEscapesControls) {
  const std::string corpo = R"({"usuario":"ana","senha":"s3gr3d0-json","cvv":"987","dados":")" +
                            std::string(200 * 1024, 'x') + "\"}";
  const std::string pedido =
      "POST /conexao/conexao?%61uthorization=Basic%20cXVlbG1hcjp0b2JydXZh&Token=tk-secreto&marca=1 HTTP/1.1\r\n"
      "Host: 127.0.0.1\r\nUser-Agent: agente\tfim\r\nContent-Type: application/json\r\n"
      "Content-Length: " +
      std::to_string(corpo.size()) + "\r\nConnection: close\r\n\r\n" + corpo;
  const std::string resposta = PedidoBruto("127.0.0.1", servico_->PortaServico(), pedido);
  EXPECT_EQ(StatusDe(resposta), 405) << resposta.substr(0, 200);
  // Escape sequences in a header never get as far as the log: the request is refused.
  const std::string comEscape = PedidoBruto(
      "127.0.0.1", servico_->PortaServico(),
      "GET /conexao/conexao?marca=2 HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: a\x1b[2J\x1b]0;t\x07z\r\n"
      "Connection: close\r\n\r\n");
  EXPECT_EQ(StatusDe(comEscape), 400) << comEscape.substr(0, 200);

  std::time_t agora = std::time(nullptr);
  std::tm local{};
  localtime_r(&agora, &local);
  char nome[40];
  std::strftime(nome, sizeof nome, "access_%Y-%m-%d.log", &local);
  const std::string caminho = servico_->Pasta() + "/log_zandrino/" + std::string(nome);
  ASSERT_TRUE(Aguardar([&] { return LerTexto(caminho).find("marca=1") != std::string::npos; }));
  const std::string log = LerTexto(caminho);
  const size_t inicio = log.rfind('\n', log.find("marca=1")) + 1;
  const std::string linha = log.substr(inicio, log.find('\n', inicio) - inicio);
  EXPECT_LT(linha.size(), 6000u);
  EXPECT_NE(linha.find("\"Parametros: %61uthorization=Basic ***&Token=***&marca=1\""), std::string::npos) << linha;
  EXPECT_NE(linha.find(R"("Request: {"usuario":"ana","senha":"***","cvv":"***","dados":"xxx)"), std::string::npos)
      << linha;
  EXPECT_NE(linha.find("bytes omitidos]\""), std::string::npos);
  EXPECT_NE(linha.find("agente\\tfim"), std::string::npos) << linha;
  for (const char* segredo : {"cXVlbG1hcjp0b2JydXZh", "tk-secreto", "s3gr3d0-json", "\x1b"})
    EXPECT_EQ(log.find(segredo), std::string::npos) << segredo;
}

// Nothing the service writes (its files, its output, the error entries it
// sends out) holds a secret of a request: masked by field name at any depth
// of a JSON body or of JSON inside a query value, and every decoded secret
// masked in each of its encodings.
TEST(PoliticaSegredosTest, NothingTheServiceWritesHoldsASecret) {
  ServicoTeste servico;
  servico.IniciarSimulador();
  servico.GravarIni("LOG", "CamposSecretos", "signAc; outroSegredo");
  ASSERT_TRUE(servico.IniciarServico()) << servico.SaidaServico();
  const std::string ativacao = "ATIV-SEGREDO-77", assinatura = "SIGN-SEGREDO-88", csrt = "CSRT-SEGREDO-99",
                    csc = "CSC-SEGREDO-66";
  // Base64 holding "+" and "/": in a query "+" is a blank, %2B a plus.
  const std::string credencialA = "Zm9vYmFy", credencialB = "c2VncmVkby1iYXNlNjQ/eA==";
  const std::string empresa = "%7B%22emp_pat%22%3A%22..%2Fx%22%2C%22emp_csrt_id%22%3A%221%22%2C%22outro%22%3A%7B"
                              "%22emp_csrt%22%3A%22" + csrt + "%22%7D%7D";
  struct Pedido {
    const char* nome;
    std::string metodo, caminho, corpo;
  };
  const Pedido pedidos[] = {
      {"SAT activation code and a declared secret in a CF-e settings body", "POST",
       "/cfe/cfe?EMPRESA=..%2Fx&marca=segredos",
       R"({"codigoAtivacao":")" + ativacao + R"(","signAc":")" + assinatura + R"(","natureza":"venda"})"},
      {"SAT activation code in a CF-e query", "POST",
       "/cfe/cfe?EMPRESA=..%2Fx&codigoDeAtivacao=" + ativacao + "&marca=segredos", "{}"},
      {"emp_csrt inside the JSON of a query value, nested", "POST",
       "/nfe/gerar?EMPRESA=" + empresa + "&marca=segredos", "{}"},
      {"CSC in a form body", "POST", "/cfe/cfe?EMPRESA=..%2Fx&marca=segredos",
       "JSON=x&CSC=" + csc + "&idCSC=1"},
      {"authorization query value whose Base64 holds + and /", "POST",
       "/cfe/cfe?EMPRESA=..%2Fx&authorization=" + credencialA + "+" + "c2VncmVkby1iYXNlNjQ%2FeA%3D%3D" +
           "&eco=" + credencialA + "%20c2VncmVkby1iYXNlNjQ%2feA%3d%3d&marca=segredos",
       R"({"eco":")" + credencialA + " " + credencialB + R"("})"},
  };
  // Sent as raw bytes: a client library would rewrite the "+" of the query.
  for (const auto& pedido : pedidos) {
    SCOPED_TRACE(pedido.nome);
    const std::string resposta = PedidoBruto(
        "127.0.0.1", servico.PortaServico(),
        pedido.metodo + " " + pedido.caminho + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: " + kCredenciais +
            "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(pedido.corpo.size()) +
            "\r\nConnection: close\r\n\r\n" + pedido.corpo);
    EXPECT_EQ(StatusDe(resposta), 400) << resposta.substr(0, 300);
  }
  // Both logs are written from their own threads: wait for the last request's lines.
  ASSERT_TRUE(Aguardar([&] { return servico.ChamadasSimulador("/v1/input").find("eco") != std::string::npos; }, 15000));
  ASSERT_TRUE(Aguardar([&] {
    for (const auto& e : fs::recursive_directory_iterator(servico.Pasta() + "/log_zandrino"))
      if (LerTexto(e.path().string()).find("eco=") != std::string::npos) return true;
    return false;
  }, 15000));
  const std::string segredos[] = {ativacao, assinatura, csrt, csc, credencialA, "c2VncmVkby1iYXNlNjQ",
                                  "c2VncmVkby1iYXNlNjQ%2F", "c2VncmVkby1iYXNlNjQ%2f"};
  bool viuLogAcesso = false;
  for (const auto& entrada : fs::recursive_directory_iterator(servico.Pasta())) {
    if (!entrada.is_regular_file() || entrada.path().filename() == "zandrino.ini") continue;
    const std::string texto = LerTexto(entrada.path().string());
    viuLogAcesso = viuLogAcesso || texto.find("marca=segredos") != std::string::npos;
    for (const auto& segredo : segredos) EXPECT_EQ(texto.find(segredo), std::string::npos) << entrada.path() << ": " << segredo;
  }
  EXPECT_TRUE(viuLogAcesso);
  const std::string enviados = servico.ChamadasSimulador("");
  EXPECT_NE(enviados.find("emp_csrt_id"), std::string::npos) << "the error entries were read";
  for (const auto& segredo : segredos) {
    EXPECT_EQ(enviados.find(segredo), std::string::npos) << "error entries: " << segredo;
    EXPECT_EQ(servico.SaidaServico().find(segredo), std::string::npos) << "output: " << segredo;
  }
}

TEST(PoliticaAutenticacaoTest, BadBase64IsAPlain401) {
  ServicoTeste servico;
  servico.IniciarSimulador();
  ASSERT_TRUE(servico.IniciarServico()) << servico.SaidaServico();
  for (const char* valor : {"Basic ====", "Basic A===", "Basic =", "Basic QQ=A", "Basic ****", "Basic cXVl*"}) {
    SCOPED_TRACE(valor);
    const std::string resposta = PedidoBruto("127.0.0.1", servico.PortaServico(), GetComCredenciais("/conexao/conexao", valor));
    EXPECT_EQ(StatusDe(resposta), 401) << resposta;
    EXPECT_NE(resposta.find("\r\n\r\nUnauthorized"), std::string::npos) << resposta;
    EXPECT_EQ(resposta.find("basic_string"), std::string::npos);
  }
}

// Failures are slowed per address and user, never refused: after a run of
// wrong passwords from the shop's own address, the right pair still passes
// at once, and the slowing is logged once.
TEST(PoliticaAutenticacaoTest, RepeatedFailuresAreSlowedButTheRightPairIsNeverRefused) {
  ServicoTeste servico;
  servico.IniciarSimulador();
  ASSERT_TRUE(servico.IniciarServico()) << servico.SaidaServico();
  const int porta = servico.PortaServico();
  for (int i = 1; i <= 6; ++i) {
    SCOPED_TRACE(i);
    const std::string errada = PedidoBruto("127.0.0.7", porta, GetComCredenciais("/conexao/conexao", kErradas));
    EXPECT_EQ(StatusDe(errada), 401) << errada;
    EXPECT_EQ(errada.find("Retry-After"), std::string::npos);
    const std::string certa = PedidoBruto("127.0.0.7", porta, GetComCredenciais("/conexao/conexao", kCredenciais));
    EXPECT_EQ(StatusDe(certa), 200) << certa;
  }
  for (const char* outro : {"127.0.0.8", "127.0.0.1"}) {
    SCOPED_TRACE(outro);
    EXPECT_EQ(StatusDe(PedidoBruto(outro, porta, GetComCredenciais("/conexao/conexao", kCredenciais))), 200);
  }
  ASSERT_TRUE(Aguardar([&] { return servico.ChamadasSimulador("/v1/input").find("127.0.0.7") != std::string::npos; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const std::string chamadas = servico.ChamadasSimulador("/v1/input");
  size_t entradas = 0;
  for (size_t p = chamadas.find("passam a demorar"); p != std::string::npos; p = chamadas.find("passam a demorar", p + 1))
    ++entradas;
  EXPECT_EQ(entradas, 1u) << chamadas;
}

}  // namespace
}  // namespace zandrino::teste
