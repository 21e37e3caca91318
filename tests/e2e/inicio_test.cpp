// Start checks, version report and close of the real binary.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "host/settings/settings.h"
#include "servico_teste.h"

namespace zandrino::teste {
namespace {

int CodigoSaida(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// A stand-in updater that writes its arguments where the test can read them.
void CriarAtualizadorFalso(const ServicoTeste& servico) {
  const std::string caminho = servico.Pasta() + "/AtualizaZandrino";
  std::ofstream(caminho) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/atualizador.args\"\n";
  chmod(caminho.c_str(), 0755);
}

TEST(InicioTest, UnhealthyWebApiAbandonsTheStartAndNothingElseRuns) {
  ServicoTeste servico;
  servico.IniciarSimulador();
  servico.RoteiroSimulador(R"({"method":"GET","path":"/healthcheckdatabase","status":500})");
  EXPECT_FALSE(servico.IniciarServico());
  ASSERT_TRUE(Aguardar([&] { return !servico.ServicoRodando(); }));
  EXPECT_EQ(servico.ChamadasSimulador("/quelmar").find("buscaversaoapiweb"), std::string::npos);
  EXPECT_EQ(LerIni("ATUALIZADOR", "TENTATIVAS", servico.CaminhoIni(), "missing"), "missing");
  EXPECT_NE(servico.SaidaServico().find("não foi iniciada"), std::string::npos);
}

TEST(InicioTest, MatchingVersionResetsAttemptsAndReportsTheVersionOnce) {
  ServicoTeste servico;
  servico.IniciarSimulador();
  servico.GravarIni("ATUALIZADOR", "TENTATIVAS", "2");
  ASSERT_TRUE(servico.IniciarServico()) << servico.SaidaServico();
  EXPECT_EQ(LerIni("ATUALIZADOR", "TENTATIVAS", servico.CaminhoIni(), ""), "0");
  EXPECT_EQ(LerIni("ATUALIZADOR", "EMP_UTILIZADA", servico.CaminhoIni(), "missing"), "");
  ASSERT_TRUE(Aguardar([&] {
    return servico.ChamadasSimulador("/quelmar/versaoweb").find("VERSAO_WEB=3.261.13.1") != std::string::npos;
  }));
  // The bearer token goes with every web-API call.
  EXPECT_NE(servico.ChamadasSimulador("/quelmar/funcoes").find("Bearer "), std::string::npos);
}

TEST(InicioTest, VersionReportCanBeSwitchedOff) {
  ServicoTeste servico;
  servico.IniciarSimulador();
  servico.GravarIni("Banco", "EnviarVersao", "N");
  ASSERT_TRUE(servico.IniciarServico()) << servico.SaidaServico();
  auto resposta = servico.Cliente().Get("/conexao/conexao");
  ASSERT_TRUE(resposta);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(servico.ChamadasSimulador("/quelmar/versaoweb"), "[]");
}

TEST(InicioTest, DifferentVersionStartsTheUpdaterThenGivesUpAfterThreeAttempts) {
  ServicoTeste servico;
  servico.IniciarSimulador();
  CriarAtualizadorFalso(servico);
  servico.RoteiroSimulador(R"({"method":"GET","path":"/quelmar/funcoes/v1/buscaversaoapiweb","body":"3.262.0.0"})");
  servico.GravarIni("ATUALIZADOR", "TENTATIVAS", "2");
  servico.GravarIni("ATUALIZADOR", "EMP_UTILIZADA", "7");

  ASSERT_TRUE(servico.IniciarServico()) << servico.SaidaServico();
  EXPECT_EQ(LerIni("ATUALIZADOR", "TENTATIVAS", servico.CaminhoIni(), ""), "3");
  ASSERT_TRUE(Aguardar([&] { return LerTexto(servico.Pasta() + "/atualizador.args") == "3.262.0.0\n"; }));
  EXPECT_EQ(CodigoSaida(servico.EncerrarServico()), 0);

  // The next start finds three failed attempts: message, Datadog, program ends.
  servico.ClienteSimulador().Delete("/__sim/calls");
  EXPECT_FALSE(servico.IniciarServico());
  ASSERT_TRUE(Aguardar([&] { return !servico.ServicoRodando(); }));
  EXPECT_EQ(CodigoSaida(servico.EncerrarServico()), 1);
  EXPECT_EQ(LerIni("ATUALIZADOR", "TENTATIVAS", servico.CaminhoIni(), ""), "0");
  auto intake = servico.ChamadasSimulador("/v1/input");
  EXPECT_NE(intake.find("Não foi possível atualizar a Zandrino."), std::string::npos) << intake;
  EXPECT_NE(intake.find("Empresa:7"), std::string::npos);
}

TEST(InicioTest, TerminationWritesBothCloseEntries) {
  ServicoTeste servico;
  servico.IniciarSimulador();
  ASSERT_TRUE(servico.IniciarServico()) << servico.SaidaServico();
  servico.ClienteSimulador().Delete("/__sim/calls");
  EXPECT_EQ(CodigoSaida(servico.EncerrarServico()), 0);
  auto intake = servico.ChamadasSimulador("/v1/input");
  EXPECT_NE(intake.find("Tentativa de fechar zandrino"), std::string::npos) << intake;
  EXPECT_NE(intake.find("Zandrino Finalizada pelo usu"), std::string::npos);
}

TEST(InicioTest, WithoutServiceSwitchItStartsOnlyWhenAFiscalPrinterIsConfigured) {
  struct Caso {
    const char* nome;
    const char* modelo;  // nullptr: key missing
    const char* porta;
    bool escuta;
  };
  const Caso casos[] = {
      {"no model", nullptr, "COM1", false},
      {"Nenhum with COM1", "Nenhum", "COM1", true},
      {"Procurar as port", "Bematech", "Procurar", false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    ServicoTeste servico;
    servico.IniciarSimulador();
    if (caso.modelo) servico.GravarIni("ECF", "Modelo", caso.modelo);
    servico.GravarIni("ECF", "PortaCom", caso.porta);
    EXPECT_EQ(servico.IniciarServico({"--headless"}), caso.escuta) << servico.SaidaServico();
  }
}

TEST(InicioTest, PortInUseIsReportedAndTheServiceDoesNotListen) {
  ServicoTeste primeiro;
  primeiro.IniciarSimulador();
  ASSERT_TRUE(primeiro.IniciarServico());
  ServicoTeste segundo;
  segundo.IniciarSimulador();
  segundo.GravarIni("Servidor", "porta", std::to_string(primeiro.PortaServico()));
  EXPECT_FALSE(segundo.IniciarServico());
  EXPECT_NE(segundo.SaidaServico().find("já está em uso"), std::string::npos) << segundo.SaidaServico();
}

TEST(InicioTest, MissingPortKeyListensOn211) {
  ASSERT_EQ(geteuid(), 0u) << "port 211 needs root (the test suite runs as root, as CI does)";
  ServicoTeste servico;
  servico.IniciarSimulador();
  // The fixture's port 0 removed: the key is missing altogether.
  std::string ini = LerTexto(servico.CaminhoIni());
  auto inicio = ini.find("[Servidor]");
  ASSERT_NE(inicio, std::string::npos);
  ini.erase(inicio, ini.find('\n', ini.find("porta=", inicio)) - inicio + 1);
  std::ofstream(servico.CaminhoIni()) << ini;
  ASSERT_TRUE(servico.IniciarServico()) << "port 211: " << servico.SaidaServico();
  EXPECT_EQ(servico.PortaServico(), 211);
}

}  // namespace
}  // namespace zandrino::teste
