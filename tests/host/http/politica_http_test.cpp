// The rules behind the chain's front door: allowed origins, failed-login
// blocking and the web-API address saved from the server tab.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/core/programa.h"
#include "host/http/origens_permitidas.h"
#include "host/http/tentativas_autenticacao.h"
#include "host/listener/aba_servidor.h"
#include "host/listener/interfaces_escuta.h"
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

TEST(PlanoEscutaTest, ThisComputerUnlessTheSettingOpensItWithALoginOfItsOwn) {
  using V = std::vector<std::string>;
  const std::string recusa = "Rede não aberta: a senha de acesso ainda é a padrão; troque-a em AUTENTICACAO/SENHA "
                             "para escutar em ";
  struct Caso {
    const char* nome;
    const char* interfaces;
    SenhaServico senha;
    V enderecos;
    V avisos;
    bool recusada = false;
  };
  const Caso casos[] = {
      {"missing or empty", "", SenhaServico::Padrao, {"127.0.0.1", "::1"}, {}},
      {"blanks and commas only", " , ,", SenhaServico::Propria, {"127.0.0.1", "::1"}, {}},
      {"star", "*", SenhaServico::Propria, {"0.0.0.0", "::"}, {}},
      {"star beside addresses", "192.168.0.10, *", SenhaServico::Propria, {"0.0.0.0", "::"}, {}},
      {"a list keeps this computer first", " 192.168.0.10 ,fe80::1%eth0", SenhaServico::Propria,
       {"127.0.0.1", "::1", "192.168.0.10", "fe80::1%eth0"}, {}},
      {"brackets and long IPv6 forms are one address", "[2001:DB8:0:0::5],2001:db8::5", SenhaServico::Propria,
       {"127.0.0.1", "::1", "2001:db8::5"}, {}},
      {"this computer's addresses need no login of its own", "127.0.0.2, ::1", SenhaServico::Padrao,
       {"127.0.0.1", "::1", "127.0.0.2"}, {}},
      {"IPv4 wildcard keeps IPv6 on this computer", "0.0.0.0, 127.0.0.2", SenhaServico::Propria,
       {"::1", "0.0.0.0"}, {}},
      {"IPv6 wildcard keeps IPv4 on this computer", "::, 2001:db8::5", SenhaServico::Propria, {"127.0.0.1", "::"}, {}},
      {"bad entries are named and skipped", "abc, 300.1.1.1, 10.0.0.5, 1.2.3, fe80::1%eth0;x", SenhaServico::Propria,
       {"127.0.0.1", "::1", "10.0.0.5"},
       {"Servidor/Interfaces: \"abc\" não é um endereço IP; ignorado.",
        "Servidor/Interfaces: \"300.1.1.1\" não é um endereço IP; ignorado.",
        "Servidor/Interfaces: \"1.2.3\" não é um endereço IP; ignorado.",
        "Servidor/Interfaces: \"fe80::1%eth0;x\" não é um endereço IP; ignorado."}},
      {"star with the built-in login", "*", SenhaServico::Padrao, {"127.0.0.1", "::1"},
       {recusa + "todas as interfaces (*). Escutando só neste computador (127.0.0.1 e ::1)."},
       true},
      {"a list with the built-in login", "127.0.0.2, 10.0.0.5, zz", SenhaServico::Padrao, {"127.0.0.1", "::1"},
       {"Servidor/Interfaces: \"zz\" não é um endereço IP; ignorado.",
        recusa + "10.0.0.5. Escutando só neste computador (127.0.0.1 e ::1)."},
       true},
      {"a list with no password at all", "10.0.0.5", SenhaServico::EmBranco, {"127.0.0.1", "::1"},
       {"Rede não aberta: a senha de acesso está em branco; defina-a em AUTENTICACAO/SENHA para escutar em "
        "10.0.0.5. Escutando só neste computador (127.0.0.1 e ::1)."},
       true},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    const PlanoEscuta plano = PlanejarEscuta(caso.interfaces, caso.senha);
    EXPECT_EQ(plano.enderecos, caso.enderecos);
    EXPECT_EQ(plano.avisos, caso.avisos);
    EXPECT_EQ(plano.redeRecusada, caso.recusada);
  }
}

using Relogio = TentativasAutenticacao::Relogio;

TEST(TentativasAutenticacaoTest, FailuresOfOneAddressAndUserWaitLongerEachTime) {
  TentativasAutenticacao tentativas;
  const Relogio::time_point t0{};
  using ms = std::chrono::milliseconds;
  // Three free, then doubling from half a second up to eight.
  const long esperados[] = {0, 0, 0, 500, 1000, 2000, 4000, 8000, 8000, 8000};
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(tentativas.RegistrarFalha("a", "quelmar", t0 + std::chrono::seconds(i)), ms(esperados[i]));
    EXPECT_EQ(tentativas.AtrasoComecou("a", "quelmar"), i == 3);  // logged once
  }
  // Another user, or another address, starts from nothing.
  EXPECT_EQ(tentativas.RegistrarFalha("a", "outro", t0 + std::chrono::seconds(10)), ms(0));
  EXPECT_EQ(tentativas.RegistrarFalha("b", "quelmar", t0 + std::chrono::seconds(10)), ms(0));
  // A minute without failures ends the count.
  EXPECT_EQ(tentativas.RegistrarFalha("a", "quelmar", t0 + std::chrono::seconds(70)), ms(0));
}

TEST(TentativasAutenticacaoTest, TheTableStaysBounded) {
  TentativasAutenticacao::Regras regras;
  regras.capacidade = 8;
  TentativasAutenticacao tentativas(regras);
  const Relogio::time_point t0{};
  for (int i = 0; i < 1000; ++i) tentativas.RegistrarFalha("a", "u" + std::to_string(i), t0 + std::chrono::seconds(1));
  EXPECT_LE(tentativas.Tamanho(), 8u);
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

TEST_F(SalvarServidorTest, InterfacesAreSavedAndAnEntryThatIsNoAddressIsRefused) {
  DadosServidor dados;
  dados.porta = "10004";
  dados.servidorAPIWeb = "127.0.0.1:10443";
  dados.interfaces = "192.168.0.10, *";
  SalvarServidor(dados);
  EXPECT_EQ(CarregarServidor().interfaces, "192.168.0.10, *");
  const std::string salvo = LerArquivo(CaminhoIni());
  dados.interfaces = "192.168.0.10, servidor.loja";
  try {
    SalvarServidor(dados);
    ADD_FAILURE() << "saved";
  } catch (const EZandrino& erro) {
    EXPECT_STREQ(erro.what(), "Servidor/Interfaces: \"servidor.loja\" não é um endereço IP.");
  }
  EXPECT_EQ(LerArquivo(CaminhoIni()), salvo);
}

}  // namespace
}  // namespace zandrino
