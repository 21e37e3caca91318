// The rules behind the chain's front door: allowed origins, failed-login
// blocking and the web-API address saved from the server tab.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/core/programa.h"
#include "host/http/origens_permitidas.h"
#include "host/http/tentativas_autenticacao.h"
#include "host/listener/aba_servidor.h"
#include "host/settings/settings.h"
#include "platform/base/arquivo_atomico.h"
#include "platform/base/erro.h"

namespace zandrino {
namespace {

TEST(OrigensPermitidasTest, ListsStarAndTheWebApiDefault) {
  struct Caso {
    const char* nome;
    OrigensPermitidas permitidas;
    const char* origem;
    bool permitida;
  };
  const Caso casos[] = {
      {"listed, other case and trailing slash", OrigensDeTexto(" https://Loja.Exemplo:8443/ ,http://b"),
       "https://loja.exemplo:8443", true},
      {"semicolon separator", OrigensDeTexto("http://a;http://b"), "http://b", true},
      {"port differs", OrigensDeTexto("https://loja.exemplo:8443"), "https://loja.exemplo", false},
      {"scheme differs", OrigensDeTexto("https://loja.exemplo"), "http://loja.exemplo", false},
      {"prefix is not a match", OrigensDeTexto("http://loja.exemplo"), "http://loja.exemplo.evil.example", false},
      {"null is not implied", OrigensDeTexto("http://a"), "null", false},
      {"star", OrigensDeTexto("http://a, *"), "http://evil.example", true},
      {"empty list", OrigensDeTexto(""), "http://a", false},
      {"loopback: localhost for a listed 127.0.0.1", OrigensDeTexto("http://127.0.0.1:8080"), "http://localhost:8080",
       true},
      {"loopback: [::1] for a listed localhost", OrigensDeTexto("http://LOCALHOST:8080/"), "http://[::1]:8080", true},
      {"loopback: 127.0.0.1 for a listed [::1], no port", OrigensDeTexto("http://[::1]"), "http://127.0.0.1", true},
      {"loopback: another port", OrigensDeTexto("http://127.0.0.1:8080"), "http://localhost:8081", false},
      {"loopback: a port against none", OrigensDeTexto("http://127.0.0.1"), "http://localhost:80", false},
      {"loopback: another scheme", OrigensDeTexto("http://127.0.0.1:8080"), "https://localhost:8080", false},
      {"loopback: another loopback address is not implied", OrigensDeTexto("http://127.0.0.1:8080"),
       "http://127.0.0.2:8080", false},
      {"loopback: a name that only starts like it", OrigensDeTexto("http://127.0.0.1:8080"),
       "http://localhost.evil.example:8080", false},
      {"loopback: not the other way round for a foreign page", OrigensDeTexto("http://loja.exemplo:8080"),
       "http://localhost:8080", false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    EXPECT_EQ(OrigemPermitida(caso.permitidas, caso.origem), caso.permitida);
  }
  EXPECT_EQ(OrigensDoServidorAPIWeb("127.0.0.1:10443"),
            (std::vector<std::string>{"http://127.0.0.1:10443", "https://127.0.0.1:10443"}));
  EXPECT_EQ(OrigensDoServidorAPIWeb("Api.Loja:443"),
            (std::vector<std::string>{"http://api.loja:443", "https://api.loja:443", "https://api.loja"}));
  EXPECT_TRUE(OrigensDoServidorAPIWeb("127.0.0.1:18443/injected/path").empty());
}

using Relogio = TentativasAutenticacao::Relogio;

TEST(TentativasAutenticacaoTest, TenFailuresInAMinuteBlockThatAddressForAMinute) {
  TentativasAutenticacao tentativas;
  const Relogio::time_point t0{};
  for (int i = 1; i <= 9; ++i) EXPECT_FALSE(tentativas.RegistrarFalha("a", t0 + std::chrono::seconds(i)));
  EXPECT_EQ(tentativas.SegundosBloqueado("a", t0 + std::chrono::seconds(9)), 0);
  EXPECT_TRUE(tentativas.RegistrarFalha("a", t0 + std::chrono::seconds(10)));  // the tenth: block, log once
  EXPECT_EQ(tentativas.SegundosBloqueado("a", t0 + std::chrono::seconds(10)), 60);
  EXPECT_EQ(tentativas.SegundosBloqueado("b", t0 + std::chrono::seconds(10)), 0);
  EXPECT_FALSE(tentativas.RegistrarFalha("a", t0 + std::chrono::seconds(11)));  // no second entry
  EXPECT_EQ(tentativas.SegundosBloqueado("a", t0 + std::chrono::milliseconds(69500)), 1);
  EXPECT_EQ(tentativas.SegundosBloqueado("a", t0 + std::chrono::seconds(70)), 0);

  // Failures spread over more than a minute never block.
  TentativasAutenticacao lentas;
  for (int i = 0; i < 30; ++i) EXPECT_FALSE(lentas.RegistrarFalha("c", t0 + std::chrono::seconds(7 * i)));
  EXPECT_EQ(lentas.SegundosBloqueado("c", t0 + std::chrono::seconds(7 * 30)), 0);

}

TEST(TentativasAutenticacaoTest, TheTableStaysBoundedAndKeepsBlockedAddresses) {
  TentativasAutenticacao::Regras regras;
  regras.capacidade = 8;
  TentativasAutenticacao tentativas(regras);
  const Relogio::time_point t0{};
  for (int i = 0; i < 10; ++i) tentativas.RegistrarFalha("bloqueado", t0);
  for (int i = 0; i < 1000; ++i) tentativas.RegistrarFalha("outro" + std::to_string(i), t0 + std::chrono::seconds(1));
  EXPECT_LE(tentativas.Tamanho(), 8u);
  EXPECT_GT(tentativas.SegundosBloqueado("bloqueado", t0 + std::chrono::seconds(2)), 0);
}

class SalvarServidorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char modelo[] = "/tmp/zandrino-aba-XXXXXX";
    pasta_ = std::string(mkdtemp(modelo)) + "/";
    DefinirPrograma(pasta_, "zandrino");
    GravarIni("DATADOG", "URL", "http://127.0.0.1:9/", CaminhoIni());
  }
  void TearDown() override { std::filesystem::remove_all(pasta_); }
  std::string pasta_;
};

TEST_F(SalvarServidorTest, TheWebApiAddressMustBeHostAndPort) {
  DadosServidor dados;
  dados.porta = "10004";
  dados.servidorAPIWeb = "127.0.0.1:10443";
  SalvarServidor(dados);
  const std::string salvo = LerArquivo(CaminhoIni());
  for (const char* endereco : {"127.0.0.1:18443/injected/path%3Fx%3D", "http://127.0.0.1:10443", "127.0.0.1",
                               "127.0.0.1:70000"}) {
    SCOPED_TRACE(endereco);
    dados.servidorAPIWeb = endereco;
    EXPECT_THROW(SalvarServidor(dados), EZandrino);
    EXPECT_EQ(LerArquivo(CaminhoIni()), salvo);
  }
  EXPECT_EQ(CarregarServidor().servidorAPIWeb, "127.0.0.1:10443");
}

}  // namespace
}  // namespace zandrino
