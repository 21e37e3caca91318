// The tef-sim program as the shop's demos and the end-to-end tests run it.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "platform/base/arquivo_atomico.h"
#include "platform/tef/componente_tef.h"

// Runs the tef-sim executable as a child process and checks it from outside, through its exit code
// and output and through the folders it shares with ComponenteTEFArquivos. The fixture writes the
// rules, starts the program and waits for its response folder; a test then builds a client over
// the same folders. Teardown stops the program before deleting the temporary folder that holds
// rules, journal and client state.
extern char** environ;

namespace zandrino {
namespace {
namespace fs = std::filesystem;

// Reads standard output to its end before pclose, which waits for the child and gives the status
// that WEXITSTATUS reduces to the exit code in saida.
std::string Executar(const std::string& comando, int& saida) {
  std::string texto;
  FILE* processo = popen(comando.c_str(), "r");
  std::array<char, 4096> bloco{};
  while (size_t lidos = fread(bloco.data(), 1, bloco.size(), processo)) texto.append(bloco.data(), lidos);
  saida = WEXITSTATUS(pclose(processo));
  return texto;
}

// An exact amount from its text ("25,90").
Dinheiro R(const char* texto) { return LerDinheiro(texto).value(); }

TEST(TefSim, AjudaDocumentaAsOpcoes) {
  int saida = -1;
  std::string ajuda = Executar(std::string(TEF_SIM) + " --help", saida);
  EXPECT_EQ(saida, 0);
  for (auto opcao : {"--requisicao", "--resposta", "--regras", "--aprovar-ate", "--silencioso",
                     "--sem-resposta", "--atraso-ms", "--diario"}) {
    SCOPED_TRACE(opcao);
    EXPECT_NE(ajuda.find(opcao), std::string::npos);
  }
  Executar(std::string(TEF_SIM) + " --opcao-que-nao-existe 2>/dev/null", saida);
  EXPECT_EQ(saida, 2);
}

class TefSimProcesso : public ::testing::Test {
 protected:
  void SetUp() override {
    char modelo[] = "/tmp/tef-sim-XXXXXX";
    pasta_ = mkdtemp(modelo);
    GravarArquivoAtomico(pasta_ + "/regras.json",
                         R"({"regras": [{"operacao": "CRT", "valor": 13.13, "acao": "recusar",
                              "mensagem": "SALDO INSUFICIENTE"}]})");
    std::vector<std::string> argumentos = {TEF_SIM,       "--requisicao", pasta_ + "/req",
                                           "--resposta",  pasta_ + "/resp", "--regras",
                                           pasta_ + "/regras.json", "--diario",
                                           pasta_ + "/diario.jsonl"};
    std::vector<char*> argv;
    // The pointers refer to the strings inside argumentos, so that vector must be complete before
    // this loop and must outlive the spawn call.
    for (auto& a : argumentos) argv.push_back(a.data());
    argv.push_back(nullptr);
    ASSERT_EQ(posix_spawn(&pid_, TEF_SIM, nullptr, nullptr, argv.data(), environ), 0);
    // The response folder appearing is the sign that the program is up; the wait gives up after
    // 500 rounds of 5 ms, about 2.5 s.
    for (int i = 0; i < 500 && !fs::exists(pasta_ + "/resp"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      // Once the child is reaped it can no longer write into the folder that remove_all deletes.
      waitpid(pid_, &status, 0);
    }
    fs::remove_all(pasta_);
  }
  std::unique_ptr<ComponenteTEFArquivos> Componente() {
    ConfiguracaoTEF c;
    c.gerenciador = GerenciadorTEF::TefDial;
    c.pastaRequisicao = pasta_ + "/req";
    c.pastaResposta = pasta_ + "/resp";
    c.pastaEstado = pasta_ + "/estado";
    c.tempoStsMs = 2000;
    c.tempoRespostaMs = 2000;
    c.esperaMs = 5;
    auto componente = std::make_unique<ComponenteTEFArquivos>(c);
    componente->Inicializar();
    return componente;
  }

  std::string pasta_;
  pid_t pid_ = -1;
};

TEST_F(TefSimProcesso, AprovaRecusaPorRegraERelerORegrasAcadaPedido) {
  auto tef = Componente();
  EXPECT_FALSE(tef->CRT(R("13.13"), "03", "", 0));
  EXPECT_EQ(tef->RespostaAtual().MensagemOperador(), "SALDO INSUFICIENTE");
  ASSERT_TRUE(tef->CRT(R("10"), "03", "", 0));
  auto aprovada = tef->Pendentes().at(0);
  EXPECT_EQ(aprovada.LinhasPrimeiraVia().size(), static_cast<size_t>(aprovada.QtdeLinhasPrimeiraVia()));
  EXPECT_NE(JuntarLinhas(aprovada.LinhasSegundaVia()).find("VIA ESTABELECIMENTO"), std::string::npos);
  tef->ConfirmarPendentes();

  // The program is still running, so the failing ATV shows that the new rules took effect without
  // a restart.
  GravarArquivoAtomico(pasta_ + "/regras.json", R"({"silencioso": true})");
  EXPECT_FALSE(tef->ATV());

  std::string diario = LerArquivo(pasta_ + "/diario.jsonl");
  EXPECT_NE(diario.find("\"operacao\":\"CNF\""), std::string::npos);
  // The amount 13.13 is journaled as 1313, without a separator, and the declined request is
  // recorded too.
  EXPECT_NE(diario.find("\"003-000\":\"1313\""), std::string::npos);
}

// The program keeps its own record of what it approved for as long as it runs.
TEST_F(TefSimProcesso, CancelaSoOQueAprovou) {
  auto tef = Componente();
  ASSERT_TRUE(tef->CRT(R("42"), "03", "", 0));
  auto venda = tef->Pendentes().at(0);
  tef->ConfirmarPendentes();
  auto agora = std::chrono::system_clock::now();
  // The extra digit gives an NSU that differs from the approved one while network, time and amount
  // stay the same, so the number alone causes the refusal.
  EXPECT_FALSE(tef->CNC(venda.Rede(), "1" + venda.NSU(), agora, R("42")));
  EXPECT_EQ(tef->RespostaAtual().MensagemOperador(), "TRANSACAO NAO ENCONTRADA");
  ASSERT_TRUE(tef->CNC(venda.Rede(), venda.NSU(), agora, R("42")));
  EXPECT_EQ(tef->RespostaAtual().arquivo.Valor("025-000"), venda.NSU());
}

}  // namespace
}  // namespace zandrino
