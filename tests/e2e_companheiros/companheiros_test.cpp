// Each companion opens its portal, logs in on the button with the
// credentials it was given (on the command line or, in the safe form, "-"
// and standard input), saves the page into the folder and closes with exit
// code 0. A password full of quotes, backslashes and </script> reaches the
// portal's form unchanged and runs nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/ci/ambiente_ci.h"
#include "tela_virtual.h"

namespace zandrino::teste {
namespace {

namespace fs = std::filesystem;

// Places of the top bar's buttons inside the window (see JanelaCompanheiro).
constexpr int kYBotoes = 20;
constexpr int kXEntrar = 304;
constexpr int kXSalvar = 344;
constexpr int kXFechar = 384;

constexpr const char* kSenhaHostil = "p'\"\\</script><img src=x onerror=\"document.title='invadido'\">";

struct Companheiro {
  const char* nome;
  const char* programa;
  const char* titulo;           // window caption, as a regular expression
  const char* paginaLogin;      // marker of the log-in page in portal-sim
  const char* paginaResultado;  // marker of the page after log-in
  const char* caminhoLogin;     // where the log-in form posts
  const char* campoUsuario;
  const char* campoSenha;
  const char* primeiroArquivo;
  const char* segundoArquivo;   // after a second save
};

const Companheiro kPardelo{"pardelo",        PARDELO_BIN,   "^Boa Vista ACP$", "login-acp",   "resultado-acp",
                           "/acp/entrar",    "login_usuario", "login_senha",   "page.html",   "page.html"};
const Companheiro kOrvalde{"orvalde2_0",       ORVALDE2_0_BIN, "^Serasa$", "logon-sitenet", "resultado-sitenet",
                           "/Logon/entrar",    "LOGON",        "SENHA",     "consulta_1.html", "consulta_2.html"};

struct Caso {
  const char* nome;
  const Companheiro* companheiro;
  std::string senha;
  bool formaSegura;  // "-" and the password on standard input
};

class CompanheirosTest : public ::testing::TestWithParam<Caso> {};

TEST_P(CompanheirosTest, LogsInSavesThePageAndCloses) {
  const Caso& caso = GetParam();
  const Companheiro& c = *caso.companheiro;
  TelaVirtual tela;
  ASSERT_TRUE(tela.Iniciada()) << ProgramaAusente("Xvfb", tela.Erro());
  const std::string pasta = PastaTemporaria("companheiro");
  PortalSim portal(pasta + "/portal", "operador 1", caso.senha);
  ASSERT_TRUE(portal.Iniciado()) << LerArquivoTexto(pasta + "/portal/portal-sim.log");
  const std::string resultado = pasta + "/Anexos/Entidade_Serasa/42";
  fs::create_directories(resultado);

  std::vector<std::string> argumentos{"12.345.678/0001-90", "operador 1", caso.formaSegura ? "-" : caso.senha,
                                      resultado, "--portal=" + portal.Endereco()};
  // A blank inside the user is only possible here because the test passes
  // argv directly; the service refuses such values before starting anything.
  ProgramaTeste programa(c.programa, argumentos, caso.formaSegura ? caso.senha + "\n" : "", pasta + "/saida.log");
  ASSERT_TRUE(programa.Iniciado());

  const std::string janela = c.titulo;
  ASSERT_FALSE(tela.AguardarJanela(janela).empty()) << LerArquivoTexto(pasta + "/saida.log") << tela.Diagnostico();
  ASSERT_TRUE(portal.AguardarPagina(c.paginaLogin)) << portal.Chamadas().dump(1);
  tela.Fotografar(std::string(c.nome) + "-" + caso.nome + "-login");

  ASSERT_TRUE(tela.Clicar(janela, kXEntrar, kYBotoes));
  ASSERT_TRUE(portal.AguardarPagina(c.paginaResultado)) << portal.Chamadas().dump(1);
  const auto login = portal.Chamada("POST", c.caminhoLogin);
  ASSERT_FALSE(login.is_null());
  EXPECT_EQ(login["campos"][c.campoUsuario], "operador 1");
  EXPECT_EQ(login["campos"][c.campoSenha], caso.senha);
  tela.Fotografar(std::string(c.nome) + "-" + caso.nome + "-resultado");

  ASSERT_TRUE(tela.Clicar(janela, kXSalvar, kYBotoes));
  const std::string primeiro = resultado + "/" + c.primeiroArquivo;
  ASSERT_TRUE(AguardarCondicao([&] { return fs::exists(primeiro); }, 30000)) << LerArquivoTexto(pasta + "/saida.log");
  const std::string pagina = LerArquivoTexto(primeiro);
  EXPECT_NE(pagina.find("Acesso liberado para operador 1"), std::string::npos) << pagina;
  EXPECT_EQ(pagina.find("invadido"), std::string::npos) << pagina;

  // A second save: Pardelo replaces page.html, Orvalde2_0 keeps the first.
  ASSERT_TRUE(tela.Clicar(janela, kXSalvar, kYBotoes));
  const std::string segundo = resultado + "/" + c.segundoArquivo;
  if (std::string(c.primeiroArquivo) != c.segundoArquivo) {
    ASSERT_TRUE(AguardarCondicao([&] { return fs::exists(segundo); }, 30000));
    EXPECT_TRUE(fs::exists(primeiro));
  }

  ASSERT_TRUE(tela.Clicar(janela, kXFechar, kYBotoes));
  EXPECT_EQ(programa.Aguardar(30000), 0) << LerArquivoTexto(pasta + "/saida.log");
  std::size_t arquivos = 0;
  for (const auto& entrada : fs::directory_iterator(resultado)) {
    (void)entrada;
    ++arquivos;
  }
  EXPECT_EQ(arquivos, std::string(c.primeiroArquivo) == c.segundoArquivo ? 1u : 2u);  // no temporary left
  fs::remove_all(pasta);
}

INSTANTIATE_TEST_SUITE_P(
    Companheiros, CompanheirosTest,
    ::testing::Values(Caso{"pardelo_arguments", &kPardelo, "segredo", false},
                      Caso{"pardelo_stdin_hostile", &kPardelo, kSenhaHostil, true},
                      Caso{"orvalde_arguments", &kOrvalde, "segredo", false},
                      Caso{"orvalde_stdin_hostile", &kOrvalde, kSenhaHostil, true}),
    [](const ::testing::TestParamInfo<Caso>& info) { return std::string(info.param.nome); });

// The ACP portal learns the association from the cookie and the hidden form
// that Pardelo posts once, on the first page.
TEST(Pardelo, ChoosesTheAssociateLogInOnTheFirstPageOnly) {
  TelaVirtual tela;
  ASSERT_TRUE(tela.Iniciada()) << ProgramaAusente("Xvfb", tela.Erro());
  const std::string pasta = PastaTemporaria("pardelo");
  PortalSim portal(pasta + "/portal", "u", "s");
  ASSERT_TRUE(portal.Iniciado());
  ProgramaTeste programa(PARDELO_BIN, {"1", "u", "s", pasta, "--portal=" + portal.Endereco()}, "", pasta + "/saida.log");
  const std::string janela = "^Boa Vista ACP$";
  ASSERT_FALSE(tela.AguardarJanela(janela).empty()) << LerArquivoTexto(pasta + "/saida.log") << tela.Diagnostico();
  ASSERT_TRUE(portal.AguardarPagina("login-acp")) << portal.Chamadas().dump(1);
  int postsRaiz = 0;
  for (const auto& chamada : portal.Chamadas()) {
    if (chamada["metodo"] != "POST" || chamada["caminho"] != "/") continue;
    ++postsRaiz;
    EXPECT_EQ(chamada["campos"]["login_operacao"], "9");
    EXPECT_EQ(chamada["campos"]["entidade"], "00080000");
    EXPECT_EQ(chamada["cookie"], "entidade=00080000");
  }
  EXPECT_EQ(postsRaiz, 1);
  ASSERT_TRUE(tela.Clicar(janela, kXFechar, kYBotoes));
  EXPECT_EQ(programa.Aguardar(30000), 0);
  fs::remove_all(pasta);
}

// A portal that is down: the window still opens on the browser's error
// page, logging in does nothing harmful, and the program closes normally.
TEST(Orvalde2_0, APortalThatIsDownLeavesTheWindowUsable) {
  TelaVirtual tela;
  ASSERT_TRUE(tela.Iniciada()) << ProgramaAusente("Xvfb", tela.Erro());
  const std::string pasta = PastaTemporaria("orvalde-fora");
  int portaFechada = 0;
  {
    PortalSim portal(pasta + "/portal", "u", "s");  // started and stopped: its port is free and closed
    ASSERT_TRUE(portal.Iniciado());
    portaFechada = portal.Porta();
  }
  ProgramaTeste programa(ORVALDE2_0_BIN,
                         {"1", "u", "s", pasta, "--portal=http://127.0.0.1:" + std::to_string(portaFechada)}, "",
                         pasta + "/saida.log");
  const std::string janela = "^Serasa$";
  ASSERT_FALSE(tela.AguardarJanela(janela).empty()) << LerArquivoTexto(pasta + "/saida.log") << tela.Diagnostico();
  ASSERT_TRUE(tela.Clicar(janela, kXEntrar, kYBotoes));
  tela.Fotografar("orvalde-portal-fora");
  ASSERT_TRUE(tela.Clicar(janela, kXFechar, kYBotoes));
  EXPECT_EQ(programa.Aguardar(30000), 0) << LerArquivoTexto(pasta + "/saida.log");
  fs::remove_all(pasta);
}

}  // namespace
}  // namespace zandrino::teste
