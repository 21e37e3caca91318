// The front door of the real binary: pipelining, framing, slow and hostile
// clients, and a SIGTERM that does not wait for any of them.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <future>
#include <iostream>
#include <thread>

#include "cliente_bruto.h"
#include "servico_teste.h"

namespace zandrino::teste {
namespace {

const std::string Ping = std::string("GET /conexao/conexao HTTP/1.1\r\nHost: x\r\n") + AutorizacaoPadrao + "\r\n";

// Thousands of client sockets in this process need as many descriptors.
void AmpliarDescritores() {
  rlimit limite{};
  getrlimit(RLIMIT_NOFILE, &limite);
  limite.rlim_cur = limite.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limite);
}

TEST(PortaFrenteTest, PipelinedRequestsAndFramingThroughTheService) {
  ServicoTeste servico;
  servico.IniciarSimulador();
  ASSERT_TRUE(servico.IniciarServico()) << servico.SaidaServico();

  ConexaoBruta conexao(servico.PortaServico());
  std::string lote;
  for (int i = 0; i < 6; ++i) lote += Ping;
  ASSERT_TRUE(conexao.Enviar(lote));
  auto respostas = conexao.Ler(6);
  ASSERT_EQ(respostas.size(), 6u);
  for (const auto& resposta : respostas) EXPECT_EQ(resposta.status, 200) << resposta.linhaStatus;

  struct Caso {
    const char* nome;
    std::string cabecalhos;
  };
  const Caso conflitos[] = {
      {"two different Content-Length", "Content-Length: 2\r\nContent-Length: 3\r\n"},
      {"Content-Length with chunked", "Content-Length: 2\r\nTransfer-Encoding: chunked\r\n"},
  };
  for (const auto& caso : conflitos) {
    SCOPED_TRACE(caso.nome);
    ConexaoBruta outra(servico.PortaServico());
    outra.Enviar(std::string("POST /conexao/conexao HTTP/1.1\r\nHost: x\r\n") + AutorizacaoPadrao + caso.cabecalhos +
                 "\r\nabc");
    auto resposta = outra.Ler(1);
    ASSERT_EQ(resposta.size(), 1u);
    EXPECT_EQ(resposta[0].status, 400);
    EXPECT_FALSE(resposta[0].corpo.empty());
  }
  // No Content-Length at all is an empty body: whatever the route says of it,
  // never an unexplained 400.
  ConexaoBruta semTamanho(servico.PortaServico());
  semTamanho.Enviar(std::string("POST /conexao/conexao HTTP/1.1\r\nHost: x\r\n") + AutorizacaoPadrao + "\r\n");
  auto resposta = semTamanho.Ler(1);
  ASSERT_EQ(resposta.size(), 1u);
  EXPECT_FALSE(resposta[0].status == 400 && resposta[0].corpo.empty()) << resposta[0].linhaStatus;
}

TEST(PortaFrenteTest, TwoThousandSlowClientsHoldNoThreadsAndSigtermStillEnds) {
  AmpliarDescritores();
  ServicoTeste servico;
  servico.IniciarSimulador();
  ASSERT_TRUE(servico.IniciarServico()) << servico.SaidaServico();
  const pid_t pid = servico.PidServico();
  // Warm up: the first requests start the handler threads the service keeps.
  ConexaoBruta aquecimento(servico.PortaServico());
  aquecimento.Enviar(Ping + Ping);
  ASSERT_EQ(aquecimento.Ler(2).size(), 2u);
  const int threadsAntes = ThreadsDoProcesso(pid);

  std::vector<ConexaoBruta> clientes;
  for (int i = 0; i < 2000; ++i) {
    ConexaoBruta conexao(servico.PortaServico());
    ASSERT_TRUE(conexao.Aberta()) << i;
    // Half only connect, half trickle a request that never ends.
    if (i % 2) conexao.Enviar("GET /conexao/conexao HTTP/1.1\r\nHost: x\r\n");
    clientes.push_back(std::move(conexao));
  }
  // Let the service take in the last of the burst before timing pings.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  std::vector<double> tempos;
  for (int i = 0; i < 20; ++i) {
    auto inicio = std::chrono::steady_clock::now();
    ConexaoBruta ping(servico.PortaServico());
    ping.Enviar(Ping);
    auto resposta = ping.Ler(1);
    tempos.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count());
    ASSERT_EQ(resposta.size(), 1u);
    EXPECT_EQ(resposta[0].status, 200);
    for (size_t j = 1; j < clientes.size(); j += 2) clientes[j].Enviar("X-Lento: 1\r\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const int threadsDurante = ThreadsDoProcesso(pid);
  for (double tempo : tempos) std::cout << tempo << " ";
  std::cout << "\n";
  std::sort(tempos.begin(), tempos.end());
  std::cout << "ping with 2000 idle or trickling connections: median " << tempos[tempos.size() / 2] << " ms, max "
            << tempos.back() << " ms; service threads " << threadsAntes << " -> " << threadsDurante << "\n";
  // A thread per connection would show here as two thousand more.
  EXPECT_LT(threadsDurante - threadsAntes, 50);

  auto inicio = std::chrono::steady_clock::now();
  const int status = servico.EncerrarServico();  // SIGKILL after 10 s: only a guard against a hang
  std::cout << "SIGTERM to exit with 2000 slow clients: "
            << std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count()
            << " ms\n";
  ASSERT_TRUE(WIFEXITED(status)) << "the service had to be killed";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Before the login nothing costs more than the header: a refusal comes as
// soon as the header is in, whatever body it announces, and a route takes no
// more body than its largest document.
TEST(PortaFrenteTest, RefusalsComeBeforeTheBodyIsRead) {
  ServicoTeste servico;
  servico.IniciarSimulador();
  servico.GravarIni("Servidor", "OrigensPermitidas", "http://retaguarda.example");
  ASSERT_TRUE(servico.IniciarServico()) << servico.SaidaServico();
  const std::string sessenta = "Content-Length: 62914560\r\n";  // 60 MB announced, never sent
  struct Caso {
    const char* nome;
    std::string cabecalho;
    int status;
  };
  const Caso casos[] = {
      {"no credentials", "POST /nfce/emitir HTTP/1.1\r\nHost: x\r\n" + sessenta, 401},
      {"wrong credentials",
       "POST /arquivo/imprimir HTTP/1.1\r\nHost: x\r\nAuthorization: Basic cXVlbG1hcjplcnJhZGE=\r\n" + sessenta, 401},
      {"origin not allowed",
       "POST /nfce/emitir HTTP/1.1\r\nHost: x\r\nOrigin: http://outro.example\r\n" + std::string(AutorizacaoPadrao) +
           sessenta,
       403},
      {"past the route's limit", "POST /cupom/leiturax HTTP/1.1\r\nHost: x\r\n" + std::string(AutorizacaoPadrao) +
                                     "Content-Length: 1048576\r\n",
       413},
      {"past a note's limit", "POST /nfce/emitir HTTP/1.1\r\nHost: x\r\n" + std::string(AutorizacaoPadrao) +
                                  "Content-Length: 20971520\r\n",
       413},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    ConexaoBruta conexao(servico.PortaServico());
    ASSERT_TRUE(conexao.Enviar(caso.cabecalho + "\r\n"));
    auto resposta = conexao.Ler(1);
    ASSERT_EQ(resposta.size(), 1u);
    EXPECT_EQ(resposta[0].status, caso.status) << resposta[0].corpo;
    EXPECT_TRUE(conexao.FechadaPeloServidor(5000));
  }
  // A 401 at the door still carries the cross-origin headers a page needs
  // to read it.
  ConexaoBruta pagina(servico.PortaServico());
  pagina.Enviar("POST /nfce/emitir HTTP/1.1\r\nHost: x\r\nOrigin: http://retaguarda.example\r\n" + sessenta +
                "\r\n");
  auto negada = pagina.Ler(1);
  ASSERT_EQ(negada.size(), 1u);
  EXPECT_EQ(negada[0].status, 401);
  EXPECT_NE(negada[0].cabecalhos.find("Access-Control-Allow-Origin"), std::string::npos) << negada[0].cabecalhos;

  // A chunked body is cut as soon as it grows past the route's limit.
  ConexaoBruta picado(servico.PortaServico());
  picado.Enviar(std::string("POST /cupom/leiturax HTTP/1.1\r\nHost: x\r\n") + AutorizacaoPadrao +
                "Transfer-Encoding: chunked\r\n\r\n");
  const std::string pedaco = "10000\r\n" + std::string(0x10000, 'a') + "\r\n";
  std::vector<RespostaBruta> cortado;
  for (int i = 0; i < 64 && picado.Enviar(pedaco); ++i) {
  }
  cortado = picado.Ler(1);
  ASSERT_EQ(cortado.size(), 1u);
  EXPECT_EQ(cortado[0].status, 413);

  // A request within its limits still gets its answer.
  ConexaoBruta certa(servico.PortaServico());
  certa.Enviar(Ping);
  auto ok = certa.Ler(1);
  ASSERT_EQ(ok.size(), 1u);
  EXPECT_EQ(ok[0].status, 200);
}

// One address may hold only so many connections: more shed its connections
// idle the longest, never the newcomer, so a page's request still gets in
// while a program holds thousands of trickling connections.
TEST(PortaFrenteTest, AnAddressAtItsLimitShedsItsOldestIdleConnection) {
  AmpliarDescritores();
  ServicoTeste servico;
  servico.IniciarSimulador();
  ASSERT_TRUE(servico.IniciarServico()) << servico.SaidaServico();
  std::vector<ConexaoBruta> lentas;
  for (int i = 0; i < 1100; ++i) {
    lentas.emplace_back(servico.PortaServico());
    lentas.back().Enviar("GET /conexao/conexao HTTP/1.1\r\nHost: x\r\n");
  }
  // The first ones went to make room.
  EXPECT_TRUE(lentas.front().FechadaPeloServidor(10000));
  ConexaoBruta ping(servico.PortaServico());
  ping.Enviar(Ping);
  auto resposta = ping.Ler(1);
  ASSERT_EQ(resposta.size(), 1u);
  EXPECT_EQ(resposta[0].status, 200);
  // A connection in the middle of a request is never shed.
  ConexaoBruta ocupada(servico.PortaServico());
  ocupada.Enviar(std::string("POST /cupom/leiturax HTTP/1.1\r\nHost: x\r\n") + AutorizacaoPadrao +
                 "Content-Length: 4\r\n\r\nab");
  for (int i = 0; i < 1100; ++i) lentas.emplace_back(servico.PortaServico());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ocupada.Enviar("cd");
  auto fim = ocupada.Ler(1);
  ASSERT_EQ(fim.size(), 1u);
  EXPECT_NE(fim[0].status, 0);
}

TEST(PortaFrenteTest, AMillionHeaderLinesDoNotGrowTheService) {
  ServicoTeste servico;
  servico.IniciarSimulador();
  ASSERT_TRUE(servico.IniciarServico()) << servico.SaidaServico();
  const pid_t pid = servico.PidServico();
  std::string pedido = "GET /conexao/conexao HTTP/1.1\r\nHost: x\r\n";
  pedido.reserve(9'000'000);
  for (int i = 0; i < 1'000'000; ++i) pedido += "X-a: b\r\n";
  pedido += "\r\n";

  const long antes = MemoriaResidenteKiB(pid);
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    ConexaoBruta conexao(servico.PortaServico());
    // The answer comes while the bytes are still going out: read it alongside.
    auto resposta = std::async(std::launch::async, [&conexao] { return conexao.Ler(1); });
    conexao.Enviar(pedido);
    auto lidas = resposta.get();
    ASSERT_EQ(lidas.size(), 1u);
    EXPECT_EQ(lidas[0].status, 431);
  }
  const long depois = MemoriaResidenteKiB(pid);
  std::cout << "resident memory around ten million-header requests: " << antes << " KiB -> " << depois << " KiB\n";
  EXPECT_LT(depois - antes, 16 * 1024);
  // Still serving.
  ConexaoBruta ping(servico.PortaServico());
  ping.Enviar(Ping);
  auto resposta = ping.Ler(1);
  ASSERT_EQ(resposta.size(), 1u);
  EXPECT_EQ(resposta[0].status, 200);
}

}  // namespace
}  // namespace zandrino::teste
