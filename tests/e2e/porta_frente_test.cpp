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
