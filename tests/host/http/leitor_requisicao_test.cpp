// The request reader alone: bytes in, requests out, however the bytes are cut.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "host/http/leitor_requisicao.h"

namespace zandrino {
namespace {

// Feeds `fluxo` in pieces whose ends `corte` picks, as a socket would deliver
// it, keeping unused bytes for the next piece. Returns the requests read and
// the state the reader stopped in.
struct Leitura {
  std::vector<Requisicao> requisicoes;
  EstadoLeitura fim = EstadoLeitura::Incompleta;
  int status = 0;
  size_t maiorPendente = 0;
};

Leitura Ler(const std::string& fluxo, const std::function<size_t()>& corte) {
  Leitura leitura;
  LeitorRequisicao leitor;
  std::string pendente;
  size_t posicao = 0;
  while (posicao < fluxo.size() || !pendente.empty()) {
    if (posicao < fluxo.size()) {
      size_t n = std::min(corte(), fluxo.size() - posicao);
      pendente.append(fluxo, posicao, n);
      posicao += n;
    }
    leitura.maiorPendente = std::max(leitura.maiorPendente, pendente.size());
    for (;;) {
      size_t usados = leitor.Alimentar(pendente);
      pendente.erase(0, usados);
      if (leitor.Estado() == EstadoLeitura::Completa) {
        leitura.requisicoes.push_back(leitor.Extrair("10.0.0.1"));
        leitor.Reiniciar();
        continue;
      }
      if (leitor.Estado() == EstadoLeitura::Recusada) {
        leitura.fim = EstadoLeitura::Recusada;
        leitura.status = leitor.StatusRecusa();
        return leitura;
      }
      if (usados == 0 || pendente.empty()) break;
    }
    if (posicao >= fluxo.size()) break;
  }
  return leitura;
}

TEST(LeitorRequisicaoTest, PipelinedRequestsSplitAtRandomPointsReadTheSame) {
  const std::string fluxo =
      "GET /a/b%20c?x=1&y=%41+b HTTP/1.1\r\nHost: h\r\nX-Um: 1\r\n\r\n"
      "POST /p HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello"
      "POST /q HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n"
      "DELETE http://host:1/r?z HTTP/1.0\r\n\r\n";
  std::mt19937 aleatorio(20261213);
  for (int rodada = 0; rodada < 300; ++rodada) {
    SCOPED_TRACE(rodada);
    auto leitura = Ler(fluxo, [&] { return 1 + aleatorio() % 40; });
    ASSERT_EQ(leitura.requisicoes.size(), 4u);
    const auto& r = leitura.requisicoes;
    EXPECT_EQ(r[0].metodo, "GET");
    EXPECT_EQ(r[0].caminho, "/a/b c");
    EXPECT_EQ(r[0].consulta, (ParametrosConsulta{{"x", "1"}, {"y", "A b"}}));
    EXPECT_EQ(r[0].ipCliente, "10.0.0.1");
    EXPECT_EQ(r[0].cabecalhos, (std::vector<std::pair<std::string, std::string>>{{"Host", "h"}, {"X-Um", "1"}}));
    EXPECT_EQ(r[1].corpo, "hello");
    EXPECT_EQ(r[2].corpo, "abcde");
    EXPECT_EQ(r[3].metodo, "DELETE");
    EXPECT_EQ(r[3].caminho, "/r");
    EXPECT_EQ(r[3].consultaTexto, "z");
    EXPECT_EQ(r[3].versao, "HTTP/1.0");
  }
}

TEST(LeitorRequisicaoTest, AMillionHeaderLinesAreRefusedWithinTheHeaderCap) {
  std::string fluxo = "GET / HTTP/1.1\r\n";
  fluxo.reserve(9'000'000);
  for (int i = 0; i < 1'000'000; ++i) fluxo += "X-a: b\r\n";
  fluxo += "\r\n";
  auto leitura = Ler(fluxo, [] { return size_t{8192}; });
  EXPECT_EQ(leitura.fim, EstadoLeitura::Recusada);
  EXPECT_EQ(leitura.status, 431);
  // Nothing past the cap (and one more read) was ever held.
  EXPECT_LE(leitura.maiorPendente, 64u * 1024 + 8192);
}

TEST(LeitorRequisicaoTest, MalformedEscapesAreKeptAsTheyCame) {
  EXPECT_EQ(DecodificarUrl("%zz%4", false), "%zz%4");
  EXPECT_EQ(DecodificarUrl("a+b%2B", true), "a b+");
  EXPECT_EQ(DecodificarUrl("a+b", false), "a+b");
  EXPECT_EQ(LerConsulta("&&a&=v&b=%"), (ParametrosConsulta{{"a", ""}, {"", "v"}, {"b", "%"}}));
}

}  // namespace
}  // namespace zandrino
