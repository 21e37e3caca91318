// The HTTP service in-process, with routes of its own that only tests have:
// compression, conditional GET on JSON, and a service that never starves.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <condition_variable>
#include <filesystem>
#include <future>
#include <iostream>
#include <thread>

#include "host/core/estado_processo.h"
#include "host/core/programa.h"
#include "host/http/configurar.h"
#include "host/http/middlewares.h"
#include "host/http/servidor_http.h"
#include "host/routes/rotas_servico.h"
#include "host/settings/settings.h"

namespace zandrino {
namespace {

// Holds slow handlers until the test lets them go.
class Portao {
 public:
  void Esperar() {
    std::unique_lock lock(guarda_);
    ++esperando_;
    mudou_.notify_all();
    mudou_.wait(lock, [this] { return aberto_; });
  }
  void Abrir() {
    std::lock_guard lock(guarda_);
    aberto_ = true;
    mudou_.notify_all();
  }
  bool AguardarEsperando(int quantos) {
    std::unique_lock lock(guarda_);
    return mudou_.wait_for(lock, std::chrono::seconds(10), [&] { return esperando_ >= quantos; });
  }

 private:
  std::mutex guarda_;
  std::condition_variable mudou_;
  int esperando_ = 0;
  bool aberto_ = false;
};

class ServidorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char modelo[] = "/tmp/zandrino-http-XXXXXX";
    pasta_ = mkdtemp(modelo);
    DefinirPrograma(pasta_, "zandrino");
    GravarIni("DATADOG", "URL", "http://127.0.0.1:9/v1/input", CaminhoIni());
    log_ = Configurar(servidor_);
    RegistrarRotasServico(servidor_.Rotas());
    servidor_.Rotas().Registrar("GET", "teste", "json", [](Requisicao&, Resposta& resposta) {
      resposta.EnviarJson("{\"a\":\r\n\t\"b\"}");
    });
    servidor_.Rotas().Registrar("GET", "teste", "lento", [this](Requisicao&, Resposta& resposta) {
      portao_.Esperar();
      resposta.Enviar("fim");
    });
    servidor_.Escutar("127.0.0.1", 0);
  }
  void TearDown() override {
    portao_.Abrir();
    servidor_.Parar();
    std::filesystem::remove_all(pasta_);
  }
  httplib::Client Cliente() {
    httplib::Client cliente("127.0.0.1", servidor_.PortaAtual());
    cliente.set_basic_auth("quelmar", "tobruva");
    cliente.set_read_timeout(20, 0);
    return cliente;
  }

  std::string pasta_;
  ServidorHttp servidor_;
  std::shared_ptr<LogAcesso> log_;
  Portao portao_;
};

std::string Descomprimir(const std::string& dados, int janela) {
  z_stream fluxo{};
  inflateInit2(&fluxo, janela);
  std::string saida(64 * 1024, '\0');
  fluxo.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.data()));
  fluxo.avail_in = static_cast<uInt>(dados.size());
  fluxo.next_out = reinterpret_cast<Bytef*>(saida.data());
  fluxo.avail_out = static_cast<uInt>(saida.size());
  int resultado = inflate(&fluxo, Z_FINISH);
  saida.resize(fluxo.total_out);
  inflateEnd(&fluxo);
  return resultado == Z_STREAM_END ? saida : "<invalid>";
}

TEST_F(ServidorTest, JsonAnswersAreCompressedDeflateFirstThenGzip) {
  struct Caso {
    const char* aceita;
    const char* codificacao;
    int janela;
  };
  const Caso casos[] = {{"gzip, deflate", "deflate", 15}, {"gzip", "gzip", 31}, {"br", "", 0}, {"", "", 0}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.aceita);
    auto cliente = Cliente();
    cliente.set_decompress(false);  // the raw bytes on the wire are under test
    auto resposta = cliente.Get("/teste/json", {{"Accept-Encoding", caso.aceita}});
    ASSERT_TRUE(resposta);
    EXPECT_EQ(resposta->get_header_value("Content-Type"), "application/json; charset=UTF-8");
    EXPECT_EQ(resposta->get_header_value("Content-Encoding"), caso.codificacao);
    std::string corpo = caso.janela ? Descomprimir(resposta->body, caso.janela) : resposta->body;
    EXPECT_EQ(corpo, "{\"a\":\r\n\t\"b\"}");
  }
}

TEST_F(ServidorTest, ConditionalGetHashesJsonWithoutLineBreaksAndTabs) {
  const std::string digest = Md5Hex("{\"a\": \"b\"}");
  auto resposta = Cliente().Get("/teste/json", {{"If-None-Match", digest}});
  ASSERT_TRUE(resposta);
  EXPECT_EQ(resposta->status, 304);
  EXPECT_EQ(resposta->body, "");
}

// Opens a connection, makes one keep-alive request and leaves it idle.
int ConexaoOciosa(int porta) {
  int sock = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in endereco{};
  endereco.sin_family = AF_INET;
  endereco.sin_port = htons(static_cast<uint16_t>(porta));
  endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(sock, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0) return -1;
  const std::string pedido =
      "GET /conexao/conexao HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Basic cXVlbG1hcjp0b2JydXZh\r\n"
      "Connection: keep-alive\r\n\r\n";
  ::send(sock, pedido.data(), pedido.size(), 0);
  char buffer[1024];
  ::recv(sock, buffer, sizeof buffer, 0);
  return sock;
}

TEST_F(ServidorTest, IdleKeepAliveConnectionsAndBlockedHandlersDoNotStarveNewRequests) {
  std::vector<int> ociosas;
  for (int i = 0; i < 64; ++i) {
    int sock = ConexaoOciosa(servidor_.PortaAtual());
    ASSERT_GE(sock, 0);
    ociosas.push_back(sock);
  }
  std::vector<std::future<int>> lentas;
  for (int i = 0; i < 16; ++i)
    lentas.push_back(std::async(std::launch::async, [this] {
      auto resposta = Cliente().Get("/teste/lento");
      return resposta ? resposta->status : 0;
    }));
  ASSERT_TRUE(portao_.AguardarEsperando(16));

  // A stalled server would make this wait for a keep-alive time-out (seconds).
  auto inicio = std::chrono::steady_clock::now();
  auto resposta = Cliente().Get("/conexao/conexao");
  auto decorrido = std::chrono::steady_clock::now() - inicio;
  ASSERT_TRUE(resposta);
  EXPECT_EQ(resposta->body, "ok");
  EXPECT_LT(decorrido, std::chrono::seconds(2));
  std::cout << "answer with 64 idle connections and 16 blocked handlers: "
            << std::chrono::duration<double, std::milli>(decorrido).count() << " ms\n";

  portao_.Abrir();
  for (auto& lenta : lentas) EXPECT_EQ(lenta.get(), 200);
  for (int sock : ociosas) ::close(sock);
}

TEST_F(ServidorTest, StopAndListenAgainKeepsTheChainAndRoutes) {
  servidor_.Parar();
  EXPECT_FALSE(servidor_.Escutando());
  servidor_.Escutar("127.0.0.1", 0);
  auto resposta = Cliente().Get("/conexao/conexao");
  ASSERT_TRUE(resposta);
  EXPECT_EQ(resposta->body, "ok");
  auto semCredencial = httplib::Client("127.0.0.1", servidor_.PortaAtual()).Get("/conexao/conexao");
  ASSERT_TRUE(semCredencial);
  EXPECT_EQ(semCredencial->status, 401);
}

TEST_F(ServidorTest, CredentialsFollowTheSettingsFile) {
  GravarIni("AUTENTICACAO", "SENHA", "nova-senha", CaminhoIni());
  auto antiga = Cliente().Get("/conexao/conexao");
  ASSERT_TRUE(antiga);
  EXPECT_EQ(antiga->status, 401);
  httplib::Client cliente("127.0.0.1", servidor_.PortaAtual());
  cliente.set_basic_auth("quelmar", "nova-senha");
  auto nova = cliente.Get("/conexao/conexao");
  ASSERT_TRUE(nova);
  EXPECT_EQ(nova->status, 200);
  // The password typed by hand is kept scrambled from its first use on.
  const std::string guardada = LerIni("AUTENTICACAO", "SENHA", CaminhoIni(), "");
  EXPECT_EQ(guardada.rfind("^", 0), 0u) << guardada;
  EXPECT_EQ(Cliente().Get("/conexao/conexao")->status, 401);
  EXPECT_EQ(cliente.Get("/conexao/conexao")->status, 200);
}

}  // namespace
}  // namespace zandrino
