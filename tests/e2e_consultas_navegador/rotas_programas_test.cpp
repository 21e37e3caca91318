// POST /serasa/consultaboavistaacp, consultaboavista, consultasitenet,
// consultaconnect and consultadossietotal through the real binary, headless.
// Stand-in programs in the program folder record the argv and standard input
// they got, so the tests see exactly what a companion or sibling receives.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "servico_teste.h"

namespace zandrino::teste {
namespace {

namespace fs = std::filesystem;

// Records "arg:<value>" per argument and, in the safe form (a "-" among the
// arguments), the first line of standard input as "stdin:<value>"; the
// record appears whole.
constexpr const char* kProgramaSubstituto =
    "#!/bin/sh\n"
    "saida=\"$(dirname \"$0\")/chamada-$(basename \"$0\").txt\"\n"
    "{ ler=; for a in \"$@\"; do printf 'arg:%s\\n' \"$a\"; [ \"$a\" = \"-\" ] && ler=1; done\n"
    "  if [ -n \"$ler\" ]; then IFS= read -r senha; printf 'stdin:%s\\n' \"$senha\"; fi\n"
    "} > \"$saida.tmp\" && mv \"$saida.tmp\" \"$saida\"\n";

const std::string kSemTela =
    "Não há tela neste computador para abrir a janela de consulta; instale o programa de consulta ou inicie o "
    "Zandrino com a janela.";

class ConsultasNavegadorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    servico_ = new ServicoTeste();
    servico_->IniciarSimulador();
    // A copy of the program with nothing beside it: only the program folder
    // (--home) can hold the query programs.
    const std::string bin = servico_->Pasta() + "/bin";
    fs::create_directories(bin);
    fs::copy_file(ServicoTeste::BinarioPadrao(), bin + "/zandrino");
    servico_->DefinirBinario(bin + "/zandrino");
    servico_->GravarIni("Caminho", "path", servico_->Pasta() + "/erp");
    ASSERT_TRUE(servico_->IniciarServico()) << servico_->SaidaServico();
  }
  static void TearDownTestSuite() { delete servico_; }
  void SetUp() override { Limpar(); }
  void TearDown() override { Limpar(); }

  static std::string Home() { return servico_->Pasta(); }
  static void Limpar() {
    for (const char* nome : {"pardelo", "orvalde2_0", "orvalde", "tarsilo"}) {
      fs::remove(Home() + "/" + nome);
      fs::remove(Home() + "/chamada-" + std::string(nome) + ".txt");
    }
    fs::remove_all(Home() + "/Anexos");
    fs::remove_all(Home() + "/erp");
    for (const char* secao : {"BOAVISTA_ACP", "INTEGRACAOSITENET", "INTEGRACAOSITENET7", "INTEGRACAOBOAVISTA"})
      for (const char* chave : {"USUARIO", "SENHA"}) servico_->GravarIni(secao, chave, "");
    servico_->GravarIni("PORTAIS", "BOAVISTA_ACP", "");
    servico_->GravarIni("PORTAIS", "SITENET", "");
  }
  static void Instalar(const std::string& nome) {
    const std::string caminho = Home() + "/" + nome;
    std::ofstream(caminho) << kProgramaSubstituto;
    fs::permissions(caminho, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  }
  // What the stand-in received, one line per argument (and standard input).
  static std::vector<std::string> Chamada(const std::string& nome) {
    const std::string arquivo = Home() + "/chamada-" + nome + ".txt";
    if (!Aguardar([&] { return fs::exists(arquivo); }, 15000)) return {};
    std::vector<std::string> linhas;
    std::ifstream entrada(arquivo);
    for (std::string linha; std::getline(entrada, linha);) linhas.push_back(linha);
    return linhas;
  }
  static httplib::Result Post(const std::string& rota, const nlohmann::json& corpo) {
    return servico_->Cliente().Post(rota, corpo.dump(), "application/json");
  }
  static nlohmann::json Corpo(const std::string& documento, const std::string& numero = "42",
                              const std::string& parametro = "") {
    return {{"cnpj", documento}, {"numero", numero}, {"parametro", parametro}, {"uF", "SP"},
            {"usuarioPermitido", "S"}, {"emp_pat", "7"}, {"empresaDao", {{"emp_pat", "7"}}}};
  }

  static ServicoTeste* servico_;
};

ServicoTeste* ConsultasNavegadorTest::servico_ = nullptr;

TEST_F(ConsultasNavegadorTest, AcpStartsPardeloWithThePasswordOnStandardInput) {
  Instalar("pardelo");
  servico_->GravarIni("BOAVISTA_ACP", "USUARIO", "acp-user");
  servico_->GravarIni("BOAVISTA_ACP", "SENHA", "p'\"\\ </script> x");
  servico_->GravarIni("PORTAIS", "BOAVISTA_ACP", "http://127.0.0.1:9/");
  auto resposta = Post("/serasa/consultaboavistaacp?EMPRESA=7", Corpo("12345678000190"));
  ASSERT_TRUE(resposta);
  EXPECT_EQ(resposta->status, 200) << resposta->body;
  EXPECT_EQ(resposta->body, "");
  const std::string pasta = Home() + "/Anexos/Entidade_Serasa/42";
  EXPECT_EQ(Chamada("pardelo"), (std::vector<std::string>{"arg:--portal=http://127.0.0.1:9", "arg:--",
                                                           "arg:12345678000190", "arg:acp-user", "arg:-",
                                                           "arg:" + pasta, "stdin:p'\"\\ </script> x"}));
  EXPECT_TRUE(fs::is_directory(pasta));
}

TEST_F(ConsultasNavegadorTest, AcpWithoutPardeloAnswersEmptyAndStartsNothing) {
  auto resposta = Post("/serasa/consultaboavistaacp", Corpo("12345678000190"));
  ASSERT_TRUE(resposta);
  EXPECT_EQ(resposta->status, 200) << resposta->body;
  EXPECT_EQ(resposta->body, "");
  EXPECT_FALSE(fs::exists(Home() + "/Anexos"));
}

TEST_F(ConsultasNavegadorTest, ValuesThatWouldBreakTheCommandLineAreRefusedBeforeAnythingStarts) {
  struct Caso {
    const char* nome;
    const char* rota;
    const char* programa;
    std::string documento;
    std::string numero;
    std::string mensagem;
  };
  const Caso casos[] = {
      {"ACP document with a blank", "/serasa/consultaboavistaacp", "pardelo", "123 456", "42",
       "O documento não pode conter espaços nem aspas: \"123 456\"."},
      {"ACP document with a quote", "/serasa/consultaboavistaacp", "pardelo", "123\"456", "42",
       "O documento não pode conter espaços nem aspas"},
      {"SiteNet document with an apostrophe", "/serasa/consultasitenet", "orvalde2_0", "123'456", "42",
       "O documento não pode conter espaços nem aspas"},
      {"ACP document that is an option", "/serasa/consultaboavistaacp", "pardelo", "--portal=http://attacker", "42",
       "O documento não é um CPF nem um CNPJ: \"--portal=http://attacker\"."},
      {"SiteNet document that is an option", "/serasa/consultasitenet", "orvalde2_0", "--portal=http://attacker",
       "42", "O documento não é um CPF nem um CNPJ"},
      {"Tarsilo document that is an option", "/serasa/consultaboavista", "tarsilo", "-h", "42",
       "O documento não é um CPF nem um CNPJ"},
      {"Orvalde document that is an option", "/serasa/consultasitenet", "orvalde", "--x=1", "42",
       "O documento não é um CPF nem um CNPJ"},
      {"document with letters where a CPF has digits", "/serasa/consultaboavistaacp", "pardelo", "123.ABC.789-09",
       "42", "O documento não é um CPF nem um CNPJ"},
      {"entity number leaving the folder", "/serasa/consultaboavistaacp", "pardelo", "123", "../../x",
       "Número da entidade inválido para a pasta de anexos"},
      {"entity number with a blank", "/serasa/consultasitenet", "orvalde2_0", "123", "4 2",
       "Número da entidade inválido para a pasta de anexos"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    Limpar();
    Instalar(caso.programa);
    servico_->GravarIni("BOAVISTA_ACP", "USUARIO", "u");
    servico_->GravarIni("INTEGRACAOSITENET", "USUARIO", "u");
    servico_->GravarIni("INTEGRACAOBOAVISTA", "USUARIO", "u");
    servico_->GravarIni("INTEGRACAOBOAVISTA", "SENHA", "s");
    auto resposta = Post(caso.rota, Corpo(caso.documento, caso.numero));
    ASSERT_TRUE(resposta);
    EXPECT_EQ(resposta->status, 400);
    EXPECT_NE(resposta->body.find(caso.mensagem), std::string::npos) << resposta->body;
    EXPECT_FALSE(fs::exists(Home() + "/Anexos"));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(Home() + "/chamada-" + std::string(caso.programa) + ".txt"));
  }
}

// A CPF or CNPJ in any of its written forms still reaches the companion,
// after the "--" that ends its options.
TEST_F(ConsultasNavegadorTest, DocumentsInTheirWrittenFormsStillStartTheCompanion) {
  for (const std::string documento :
       {"12345678000190", "12.345.678/0001-90", "123.456.789-09", "12345678909", "12ABC34501DE35", "12.ABC.345/01DE-35"}) {
    SCOPED_TRACE(documento);
    Limpar();
    Instalar("pardelo");
    servico_->GravarIni("BOAVISTA_ACP", "USUARIO", "u");
    auto resposta = Post("/serasa/consultaboavistaacp", Corpo(documento));
    ASSERT_TRUE(resposta);
    EXPECT_EQ(resposta->status, 200) << resposta->body;
    auto chamada = Chamada("pardelo");
    ASSERT_GE(chamada.size(), 2u);
    EXPECT_EQ(chamada[0], "arg:--");
    EXPECT_EQ(chamada[1], "arg:" + documento);
  }
}

TEST_F(ConsultasNavegadorTest, SiteNetTakesTheCompanysLogInOrTheSharedOne) {
  struct Caso {
    const char* nome;
    std::string usuarioEmpresa, senhaEmpresa, usuario, senha;
    std::string esperadoUsuario, esperadoSenha;
  };
  const Caso casos[] = {
      {"company section", "emp7", "s-emp7", "geral", "s-geral", "emp7", "s-emp7"},
      {"empty company section", "", "", "geral", "s-geral", "geral", "s-geral"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    Limpar();
    Instalar("orvalde2_0");
    servico_->GravarIni("INTEGRACAOSITENET7", "USUARIO", caso.usuarioEmpresa);
    servico_->GravarIni("INTEGRACAOSITENET7", "SENHA", caso.senhaEmpresa);
    servico_->GravarIni("INTEGRACAOSITENET", "USUARIO", caso.usuario);
    servico_->GravarIni("INTEGRACAOSITENET", "SENHA", caso.senha);
    auto resposta = Post("/serasa/consultasitenet?EMPRESA=7", Corpo("12345678000190", "9"));
    ASSERT_TRUE(resposta);
    EXPECT_EQ(resposta->status, 200) << resposta->body;
    EXPECT_EQ(Chamada("orvalde2_0"),
              (std::vector<std::string>{"arg:--", "arg:12345678000190", "arg:" + caso.esperadoUsuario, "arg:-",
                                        "arg:" + Home() + "/Anexos/Entidade_Serasa/9",
                                        "stdin:" + caso.esperadoSenha}));
  }
}

TEST_F(ConsultasNavegadorTest, SiteNetWithOnlyOrvaldeGivesDocumentCompanyAndEntity) {
  Instalar("orvalde");
  auto resposta = Post("/serasa/consultasitenet?EMPRESA=7", Corpo("12345678000190", "9"));
  ASSERT_TRUE(resposta);
  EXPECT_EQ(resposta->status, 200) << resposta->body;
  EXPECT_EQ(Chamada("orvalde"), (std::vector<std::string>{"arg:12345678000190", "arg:7", "arg:9"}));
}

TEST_F(ConsultasNavegadorTest, BoaVistaStartsTarsiloWithTheFolderUnderTheShopsPath) {
  Instalar("tarsilo");
  servico_->GravarIni("INTEGRACAOBOAVISTA", "USUARIO", "bv");
  servico_->GravarIni("INTEGRACAOBOAVISTA", "SENHA", "bvs");
  auto resposta = Post("/serasa/consultaboavista", Corpo("12345678000190", "5"));
  ASSERT_TRUE(resposta);
  EXPECT_EQ(resposta->status, 200) << resposta->body;
  EXPECT_EQ(Chamada("tarsilo"), (std::vector<std::string>{"arg:12345678000190", "arg:bv", "arg:bvs",
                                                           "arg:" + Home() + "/erp/Anexos/Entidade_Serasa/5"}));
}

TEST_F(ConsultasNavegadorTest, WindowsWithoutAScreenAnswer400AtOnce) {
  struct Caso {
    const char* nome;
    const char* rota;
    std::string parametro;
  };
  const Caso casos[] = {
      {"Boa Vista window (no Tarsilo)", "/serasa/consultaboavista", ""},
      {"Boa Vista XML window, even with Tarsilo", "/serasa/consultaboavista", "S"},
      {"SiteNet window (no companion)", "/serasa/consultasitenet", ""},
      {"Connect window", "/serasa/consultaconnect", ""},
      {"DossieTotal window", "/serasa/consultadossietotal", ""},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    Limpar();
    if (caso.parametro == "S") Instalar("tarsilo");
    auto resposta = Post(caso.rota, Corpo("12345678000190", "42", caso.parametro));
    ASSERT_TRUE(resposta);
    EXPECT_EQ(resposta->status, 400);
    EXPECT_EQ(resposta->body, kSemTela);
    EXPECT_FALSE(fs::exists(Home() + "/chamada-tarsilo.txt"));
  }
}

TEST_F(ConsultasNavegadorTest, ABodyThatIsNotJsonIs400) {
  for (const char* rota : {"/serasa/consultaboavistaacp", "/serasa/consultaboavista", "/serasa/consultasitenet",
                           "/serasa/consultaconnect", "/serasa/consultadossietotal"}) {
    SCOPED_TRACE(rota);
    auto resposta = servico_->Cliente().Post(rota, "{nao e json", "application/json");
    ASSERT_TRUE(resposta);
    EXPECT_EQ(resposta->status, 400);
  }
}

}  // namespace
}  // namespace zandrino::teste
