// The HTTP service in-process, with routes of its own that only tests have:
// compression, conditional GET on JSON, a service that never starves, and
// the front door against pipelining, bad framing and slow clients.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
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
#include "platform/base/erro.h"
#include "cliente_bruto.h"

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
    // The gate is shared with the handler, which may outlive the test's server.
    servidor_.Rotas().Registrar("GET", "teste", "lento", [portao = portao_](Requisicao&, Resposta& resposta) {
      portao->Esperar();
      resposta.Enviar("fim");
    });
    // Echoes what the handler saw: the "n" query value and the body size.
    auto eco = [](Requisicao& requisicao, Resposta& resposta) {
      resposta.Enviar("n=" + requisicao.Parametro("n") + " corpo=" + std::to_string(requisicao.corpo.size()));
    };
    servidor_.Rotas().Registrar("GET", "teste", "eco", eco);
    servidor_.Rotas().Registrar("POST", "teste", "eco", eco);
    servidor_.Escutar("127.0.0.1", 0);
  }
  void TearDown() override {
    portao_->Abrir();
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
  std::shared_ptr<Portao> portao_ = std::make_shared<Portao>();
  ServidorHttp servidor_;
  std::shared_ptr<LogAcesso> log_;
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
  ASSERT_TRUE(portao_->AguardarEsperando(16));

  // A stalled server would answer only after a slow handler or an idle
  // connection let go; here every handler and connection is still held.
  auto inicio = std::chrono::steady_clock::now();
  auto resposta = Cliente().Get("/conexao/conexao");
  auto decorrido = std::chrono::steady_clock::now() - inicio;
  ASSERT_TRUE(resposta);
  EXPECT_EQ(resposta->body, "ok");
  std::cout << "answer with 64 idle connections and 16 blocked handlers: "
            << std::chrono::duration<double, std::milli>(decorrido).count() << " ms\n";

  portao_->Abrir();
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

// Several addresses, one port: with port 0 the first bind picks it and the
// others share it. An address the machine lacks is left out and answered;
// a port another program holds on one address stops the whole listen.
TEST_F(ServidorTest, SeveralAddressesShareOnePort) {
  servidor_.Parar();
  // A link-local address without its interface is no address of this machine either.
  const auto omitidos = servidor_.EscutarEm({"127.0.0.1", "127.0.0.3", "198.51.100.77", "fe80::1"}, 0);
  ASSERT_EQ(omitidos.size(), 2u);
  EXPECT_EQ(omitidos[0].endereco, "198.51.100.77");
  EXPECT_FALSE(omitidos[0].motivo.empty());
  EXPECT_EQ(omitidos[1].endereco, "fe80::1");
  const int porta = servidor_.PortaAtual();
  ASSERT_GT(porta, 0);
  EXPECT_EQ(servidor_.EnderecosAtuais(), (std::vector<std::string>{"127.0.0.1:" + std::to_string(porta),
                                                                   "127.0.0.3:" + std::to_string(porta)}));
  for (const char* host : {"127.0.0.1", "127.0.0.3"}) {
    SCOPED_TRACE(host);
    httplib::Client cliente(host, porta);
    cliente.set_basic_auth("quelmar", "tobruva");
    auto resposta = cliente.Get("/conexao/conexao");
    ASSERT_TRUE(resposta);
    EXPECT_EQ(resposta->body, "ok");
  }
  // Nothing on the address that was not given.
  EXPECT_FALSE(httplib::Client("127.0.0.2", porta).Get("/conexao/conexao"));
  servidor_.Parar();
  EXPECT_TRUE(servidor_.EnderecosAtuais().empty());

  // Someone else on the second address at the chosen port: nothing listens.
  int ocupante = ::socket(AF_INET, SOCK_STREAM, 0);
  int sim = 1;  // the connections above left the port in TIME_WAIT
  ::setsockopt(ocupante, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim);
  sockaddr_in endereco{};
  endereco.sin_family = AF_INET;
  endereco.sin_port = htons(static_cast<uint16_t>(porta));
  inet_pton(AF_INET, "127.0.0.3", &endereco.sin_addr);
  ASSERT_EQ(::bind(ocupante, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco), 0);
  ASSERT_EQ(::listen(ocupante, 1), 0);
  EXPECT_THROW(servidor_.EscutarEm({"127.0.0.1", "127.0.0.3"}, porta), EZandrino);
  EXPECT_FALSE(servidor_.Escutando());
  EXPECT_FALSE(httplib::Client("127.0.0.1", porta).Get("/conexao/conexao"));
  ::close(ocupante);
  EXPECT_THROW(ServidorHttp().EscutarEm({"198.51.100.77"}, 0), EZandrino);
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

TEST_F(ServidorTest, CredentialsFollowAHandEditOfTheSettingsFile) {
  ASSERT_EQ(Cliente().Get("/conexao/conexao")->status, 200);
  {
    // Another program rewrites the file: this process's own writes are not involved.
    std::ofstream arquivo(CaminhoIni(), std::ios::app);
    arquivo << "\n[AUTENTICACAO]\nUSUARIO=gerente\n";
  }
  httplib::Client gerente("127.0.0.1", servidor_.PortaAtual());
  gerente.set_basic_auth("gerente", "tobruva");
  int status = 0;
  // Spaced out, so the failures before the change is seen stay below the lockout.
  for (int tentativa = 0; tentativa < 8 && status != 200; ++tentativa) {
    if (tentativa > 0) std::this_thread::sleep_for(std::chrono::milliseconds(700));
    status = gerente.Get("/conexao/conexao")->status;
  }
  EXPECT_EQ(status, 200);
  EXPECT_EQ(Cliente().Get("/conexao/conexao")->status, 401);
}

using teste::AutorizacaoPadrao;
using teste::ConexaoBruta;

std::string Pedido(const std::string& alvo, const std::string& extra = "") {
  return "GET " + alvo + " HTTP/1.1\r\nHost: x\r\n" + AutorizacaoPadrao + extra + "\r\n";
}

TEST_F(ServidorTest, PipelinedRequestsAreAllAnsweredInOrder) {
  ConexaoBruta conexao(servidor_.PortaAtual());
  ASSERT_TRUE(conexao.Aberta());
  std::string lote;
  for (int i = 1; i <= 6; ++i)
    lote += i == 4 ? "GET /teste/eco?n=4 HTTP/1.1\r\nHost: x\r\n\r\n"  // no credentials: 401 in its place
                   : Pedido("/teste/eco?n=" + std::to_string(i));
  ASSERT_TRUE(conexao.Enviar(lote));
  auto respostas = conexao.Ler(6);
  ASSERT_EQ(respostas.size(), 6u);
  for (int i = 1; i <= 6; ++i) {
    SCOPED_TRACE(i);
    const auto& resposta = respostas[i - 1];
    if (i == 4) {
      EXPECT_EQ(resposta.status, 401);
    } else {
      EXPECT_EQ(resposta.status, 200);
      EXPECT_EQ(resposta.corpo, "n=" + std::to_string(i) + " corpo=0");
    }
  }
  // The connection stays usable after the batch.
  ASSERT_TRUE(conexao.Enviar(Pedido("/teste/eco?n=7")));
  auto depois = conexao.Ler(1);
  ASSERT_EQ(depois.size(), 1u);
  EXPECT_EQ(depois[0].corpo, "n=7 corpo=0");
}

TEST_F(ServidorTest, FramingVersionsAndHeaderLimits) {
  std::string cemLinhas, centoEUmaLinhas;
  for (int i = 0; i < 98; ++i) cemLinhas += "X-L" + std::to_string(i) + ": v\r\n";  // + Host + Authorization
  centoEUmaLinhas = cemLinhas + "X-Mais: v\r\n";
  struct Caso {
    const char* nome;
    std::string pedido;
    int status;
    std::string inicioStatus;  // the status line starts so
    std::string corpo;         // exact body expected; empty: any non-empty text
    bool fecha;
  };
  const std::string post = std::string("POST /teste/eco HTTP/1.1\r\nHost: x\r\n") + AutorizacaoPadrao;
  const Caso casos[] = {
      {"two different Content-Length", post + "Content-Length: 3\r\nContent-Length: 4\r\n\r\nabcd", 400, "HTTP/1.1",
       "", true},
      {"Content-Length with chunked", post + "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
       400, "HTTP/1.1", "", true},
      {"chunked then Content-Length", post + "Transfer-Encoding: chunked\r\nContent-Length: 3\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
       400, "HTTP/1.1", "", true},
      {"POST without Content-Length is an empty body", post + "\r\n", 200, "HTTP/1.1", "n= corpo=0", false},
      {"same Content-Length twice", post + "Content-Length: 3\r\nContent-Length: 3\r\n\r\nabc", 200, "HTTP/1.1",
       "n= corpo=3", false},
      {"chunked body", post + "Transfer-Encoding: chunked\r\n\r\n2\r\nab\r\n3\r\ncde\r\n0\r\n\r\n", 200, "HTTP/1.1",
       "n= corpo=5", false},
      {"100 header lines", Pedido("/teste/eco?n=1", cemLinhas), 200, "HTTP/1.1", "n=1 corpo=0", false},
      {"101 header lines", Pedido("/teste/eco?n=1", centoEUmaLinhas), 431, "HTTP/1.1", "", true},
      {"header over 64 KB", Pedido("/teste/eco", "X-Grande: " + std::string(70 * 1024, 'a') + "\r\n"), 431, "HTTP/1.1",
       "", true},
      {"body over 64 MB", post + "Content-Length: 67108865\r\n\r\n", 413, "HTTP/1.1", "", true},
      {"not HTTP", "\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n", 400, "HTTP/1.1", "", true},
      {"HTTP/1.0 closes", std::string("GET /teste/eco?n=10 HTTP/1.0\r\n") + AutorizacaoPadrao + "\r\n", 200,
       "HTTP/1.0 200", "n=10 corpo=0", true},
      {"HTTP/1.0 keep-alive", std::string("GET /teste/eco?n=11 HTTP/1.0\r\nConnection: keep-alive\r\n") +
                                  AutorizacaoPadrao + "\r\n",
       200, "HTTP/1.0 200", "n=11 corpo=0", false},
      {"HTTP/1.1 close", Pedido("/teste/eco?n=12", "Connection: close\r\n"), 200, "HTTP/1.1 200", "n=12 corpo=0", true},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    ConexaoBruta conexao(servidor_.PortaAtual());
    ASSERT_TRUE(conexao.Aberta());
    conexao.Enviar(caso.pedido);
    auto respostas = conexao.Ler(1);
    ASSERT_EQ(respostas.size(), 1u);
    EXPECT_EQ(respostas[0].status, caso.status) << respostas[0].linhaStatus;
    EXPECT_EQ(respostas[0].linhaStatus.rfind(caso.inicioStatus, 0), 0u) << respostas[0].linhaStatus;
    if (caso.corpo.empty()) {
      EXPECT_FALSE(respostas[0].corpo.empty());
    } else {
      EXPECT_EQ(respostas[0].corpo, caso.corpo);
    }
    if (caso.fecha) {
      EXPECT_TRUE(conexao.FechadaPeloServidor(5000));
    }
  }
}

TEST_F(ServidorTest, QueryPairsKeepArrivalOrderAndAreDecoded) {
  Requisicao vista;
  servidor_.Rotas().Registrar("GET", "teste", "vista", [&vista](Requisicao& requisicao, Resposta& resposta) {
    vista = requisicao;
    resposta.Enviar("ok");
  });
  ConexaoBruta conexao(servidor_.PortaAtual());
  conexao.Enviar(Pedido("/teste/vist%61?z=1&a=b+c&x=%C3%A7&m=2&vazio", "X-Primeiro: 1\r\n"));
  auto respostas = conexao.Ler(1);
  ASSERT_EQ(respostas.size(), 1u);
  ASSERT_EQ(respostas[0].status, 200);
  EXPECT_EQ(vista.caminho, "/teste/vista");
  EXPECT_EQ(vista.consultaTexto, "z=1&a=b+c&x=%C3%A7&m=2&vazio");
  const ParametrosConsulta esperada = {{"Z", "1"}, {"A", "b c"}, {"X", "\xC3\xA7"}, {"M", "2"}, {"VAZIO", ""}};
  EXPECT_EQ(vista.consulta, esperada);
  EXPECT_EQ(vista.ipCliente, "127.0.0.1");
  ASSERT_GE(vista.cabecalhos.size(), 3u);
  EXPECT_EQ(vista.cabecalhos[0].first, "Host");
  EXPECT_EQ(vista.cabecalhos[2], (std::pair<std::string, std::string>("X-Primeiro", "1")));
}

// Opens `quantas` connections that each sent the first line of a request.
std::vector<ConexaoBruta> ClientesLentos(int porta, int quantas) {
  std::vector<ConexaoBruta> lentos;
  for (int i = 0; i < quantas; ++i) {
    ConexaoBruta conexao(porta);
    if (!conexao.Aberta() || !conexao.Enviar("GET /conexao/conexao HTTP/1.1\r\n")) break;
    lentos.push_back(std::move(conexao));
  }
  return lentos;
}

TEST_F(ServidorTest, TricklingHeadersHoldNoThreadAndAreClosedAtTheHeaderDeadline) {
  const int antes = teste::ThreadsDoProcesso();
  auto lentos = ClientesLentos(servidor_.PortaAtual(), 1000);
  ASSERT_EQ(lentos.size(), 1000u);
  auto inicio = std::chrono::steady_clock::now();
  for (int i = 0; i < 500 && servidor_.ConexoesAbertas() < 1000; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_GE(servidor_.ConexoesAbertas(), 1000u);

  auto ping = Cliente().Get("/conexao/conexao");
  ASSERT_TRUE(ping);
  EXPECT_EQ(ping->status, 200);
  // A thread per connection would show here as a thousand more.
  const int durante = teste::ThreadsDoProcesso();
  std::cout << "threads before " << antes << ", with 1000 trickling connections " << durante << "\n";
  EXPECT_LT(durante - antes, 50);

  // One header line every 2 s from each until the server closes them all.
  size_t fechadas = 0;
  std::vector<bool> fechada(lentos.size(), false);
  for (int rodada = 0; rodada < 15 && fechadas < lentos.size(); ++rodada) {
    for (size_t i = 0; i < lentos.size(); ++i) {
      if (fechada[i]) continue;
      if (!lentos[i].Enviar("X-Lento: " + std::to_string(rodada) + "\r\n") || lentos[i].FechadaPeloServidor(0)) {
        fechada[i] = true;
        ++fechadas;
      }
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
  }
  for (size_t i = 0; i < lentos.size(); ++i)
    if (!fechada[i] && lentos[i].FechadaPeloServidor(100)) ++fechadas;
  EXPECT_EQ(fechadas, lentos.size());
  std::cout << "trickling connections closed after "
            << std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count() << " s\n";
}

TEST_F(ServidorTest, StopReturnsWithTricklingClientsAndABlockedHandler) {
  auto lentos = ClientesLentos(servidor_.PortaAtual(), 200);
  ASSERT_EQ(lentos.size(), 200u);
  auto bloqueada = std::async(std::launch::async, [this] { return static_cast<bool>(Cliente().Get("/teste/lento")); });
  ASSERT_TRUE(portao_->AguardarEsperando(1));

  auto inicio = std::chrono::steady_clock::now();
  auto parada = std::async(std::launch::async, [this] { servidor_.Parar(); });
  // Only a guard against a hang: a stop that waits for its clients never returns.
  ASSERT_EQ(parada.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  std::cout << "stop with 200 trickling clients and a blocked handler: "
            << std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count() << " ms\n";
  EXPECT_FALSE(servidor_.Escutando());
  for (auto& lento : lentos) EXPECT_TRUE(lento.FechadaPeloServidor(5000));
  EXPECT_FALSE(bloqueada.get());  // its connection went with the stop
}

}  // namespace
}  // namespace zandrino
