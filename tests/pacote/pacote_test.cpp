// The Debian packages as CI builds them from this build tree (the ctest
// fixture "pacote" runs scripts/package.sh first): lintian, the systemd unit,
// what each package holds, and the program unpacked into a scratch root
// serving a ping and a sale against the back-office simulator of
// zandrino-tools.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "host/core/versao.h"
#include "platform/process/processos.h"
#include "servico_teste.h"
#include "support/ci/ambiente_ci.h"

namespace zandrino::teste {
namespace {
namespace fs = std::filesystem;

const std::string kPacotePrograma = std::string("zandrino_") + VersaoPrograma + "_amd64.deb";
const std::string kPacoteFerramentas = std::string("zandrino-tools_") + VersaoPrograma + "_amd64.deb";

struct Saida {
  bool iniciado = false;
  int codigo = -1;
  std::string texto;  // standard output and error together
};

// Runs an outside tool to its end. A tool that cannot start fails the test:
// scripts/install-deps.sh installs every one of them.
Saida Rodar(const std::string& programa, const std::vector<std::string>& argumentos, const std::string& pasta) {
  static int contador = 0;
  const std::string arquivo = pasta + "/saida-" + std::to_string(++contador) + ".txt";
  OpcoesProcesso opcoes;
  opcoes.arquivoSaida = arquivo;
  opcoes.pastaTrabalho = pasta;
  auto r = ExecutarPrograma(programa, argumentos, opcoes);
  Saida saida{r.iniciado, r.terminou ? r.codigoSaida : -1, LerTexto(arquivo)};
  if (!r.iniciado) ADD_FAILURE() << ProgramaAusente(programa, r.mensagem);
  return saida;
}

// The two packages, each unpacked alone, and both together in one scratch
// root, once for the whole program.
class PacoteTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char modelo[] = "/tmp/zandrino-pacote-XXXXXX";
    pasta_ = mkdtemp(modelo);
    for (const auto& [deb, destino] : {std::pair{kPacotePrograma, std::string("/programa")},
                                       std::pair{kPacoteFerramentas, std::string("/ferramentas")}}) {
      for (const std::string& raiz : {pasta_ + destino, pasta_ + "/raiz"}) {
        fs::create_directories(raiz);
        auto r = Rodar("dpkg-deb", {"-x", Deb(deb), raiz}, pasta_);
        if (r.codigo != 0) ADD_FAILURE() << "dpkg-deb -x " << deb << ":\n" << r.texto;
      }
    }
  }
  static void TearDownTestSuite() {
    std::error_code erro;
    fs::remove_all(pasta_, erro);
  }

  static std::string Deb(const std::string& nome) { return std::string(PACOTES_DIR) + "/" + nome; }
  static std::string Raiz() { return pasta_ + "/raiz"; }

  static inline std::string pasta_;
};

TEST_F(PacoteTest, LintianFindsNoError) {
  // Warnings are listed in the README; an error fails the build.
  auto r = Rodar("lintian", {"--fail-on", "error", "--tag-display-limit", "0", Deb(kPacotePrograma),
                             Deb(kPacoteFerramentas)},
                 pasta_);
  EXPECT_EQ(r.codigo, 0) << r.texto;
  EXPECT_EQ(r.texto.find("\nE: "), std::string::npos) << r.texto;
}

TEST_F(PacoteTest, ControlFieldsNameTheProgramsVersionAndItsNeeds) {
  struct Caso {
    const char* pacote;
    const char* campo;
    std::string esperado;  // a part of the field's value
  };
  const Caso casos[] = {
      {kPacotePrograma.c_str(), "Package", "zandrino"},
      {kPacotePrograma.c_str(), "Version", VersaoPrograma},
      {kPacotePrograma.c_str(), "Architecture", "amd64"},
      {kPacotePrograma.c_str(), "Depends", "adduser"},
      {kPacotePrograma.c_str(), "Depends", "libqt6widgets6"},
      {kPacoteFerramentas.c_str(), "Package", "zandrino-tools"},
      {kPacoteFerramentas.c_str(), "Depends", std::string("zandrino (= ") + VersaoPrograma + ")"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(std::string(caso.pacote) + " " + caso.campo);
    auto r = Rodar("dpkg-deb", {"-f", Deb(caso.pacote), caso.campo}, pasta_);
    ASSERT_EQ(r.codigo, 0) << r.texto;
    EXPECT_NE(r.texto.find(caso.esperado), std::string::npos) << r.texto;
  }
  // The files under /etc are the technician's (conffiles): an upgrade keeps
  // the autostart entry as it was switched.
  auto r = Rodar("dpkg-deb", {"-I", Deb(kPacotePrograma), "conffiles"}, pasta_);
  EXPECT_EQ(r.texto, "/etc/logrotate.d/zandrino\n/etc/xdg/autostart/zandrino.desktop\n");
}

TEST_F(PacoteTest, EachPackageHoldsItsFiles) {
  struct Caso {
    const char* caminho;
    bool noPrograma;     // in zandrino
    bool nasFerramentas; // in zandrino-tools
  };
  const Caso casos[] = {
      {"usr/bin/zandrino", true, false},
      {"usr/bin/pardelo", true, false},
      {"usr/bin/orvalde2_0", true, false},
      {"usr/share/zandrino/nfe/servicos-nfe.ini", true, false},
      {"usr/share/zandrino/nfe/schemas/PL_009_V4/nfe_v4.00.xsd", true, false},
      {"lib/systemd/system/zandrino.service", true, false},
      {"etc/logrotate.d/zandrino", true, false},
      {"usr/lib/tmpfiles.d/zandrino.conf", true, false},
      {"etc/xdg/autostart/zandrino.desktop", true, false},
      {"usr/share/man/man1/zandrino.1.gz", true, false},
      {"usr/share/doc/zandrino/copyright", true, false},
      {"usr/bin/backoffice-sim", false, true},
      {"usr/bin/tef-sim", false, true},
      {"usr/bin/sefaz-sim", false, true},
      {"usr/bin/bureau-sim", false, true},
      {"usr/lib/x86_64-linux-gnu/zandrino-tools/libsat-sim.so", false, true},
      {"usr/share/zandrino-tools/bureau-sim/respostas/nada-consta.xml", false, true},
      {"usr/share/doc/zandrino-tools/copyright", false, true},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.caminho);
    EXPECT_EQ(fs::exists(pasta_ + "/programa/" + caso.caminho), caso.noPrograma);
    EXPECT_EQ(fs::exists(pasta_ + "/ferramentas/" + caso.caminho), caso.nasFerramentas);
  }
}

TEST_F(PacoteTest, ConfigurationFilesPassTheirCheckers) {
  // The unit is checked inside the scratch root (its ExecStart and manual
  // page are the unpacked ones); systemd's own units come along so the
  // unit's default dependencies resolve.
  const std::string unidades = Raiz() + "/usr/lib/systemd/system";
  fs::create_directories(unidades);
  for (const auto& unidade : fs::directory_iterator("/lib/systemd/system"))
    if (unidade.is_regular_file()) fs::copy(unidade.path(), unidades, fs::copy_options::skip_existing);
  setenv("MANPATH", (Raiz() + "/usr/share/man").c_str(), 1);

  auto verificacao = Rodar("systemd-analyze", {"verify", "--root=" + Raiz(), "zandrino.service"}, pasta_);
  EXPECT_EQ(verificacao.codigo, 0) << verificacao.texto;
  EXPECT_EQ(verificacao.texto, "");

  // The exposure quoted in the README; the hardening may only get better.
  auto seguranca = Rodar("systemd-analyze", {"security", "--offline=true", "--root=" + Raiz(), "--threshold=20",
                                             "--no-pager", "zandrino.service"},
                         pasta_);
  std::smatch nivel;
  ASSERT_TRUE(std::regex_search(seguranca.texto, nivel, std::regex("exposure level for zandrino.service: ([0-9.]+)")))
      << seguranca.texto;
  EXPECT_EQ(seguranca.codigo, 0) << "exposure above 2.0:\n" << seguranca.texto;
  std::cout << "systemd-analyze security: " << nivel[1] << "\n";

  auto autostart = Rodar("desktop-file-validate", {Raiz() + "/etc/xdg/autostart/zandrino.desktop"}, pasta_);
  EXPECT_EQ(autostart.codigo, 0) << autostart.texto;
  EXPECT_EQ(autostart.texto, "");
}

TEST_F(PacoteTest, UnpackedProgramAnswersThePingAndSellsOnTheVirtualEcf) {
  ServicoTeste servico;
  servico.DefinirBinario(Raiz() + "/usr/bin/zandrino");
  servico.DefinirSimulador(Raiz() + "/usr/bin/backoffice-sim");
  servico.GravarIni("ECF", "Modelo", "ECFVirtual");
  servico.GravarIni("ECF", "PortaCom", "ECFV");
  servico.GravarIni("ECF", "PercICMS", "18");
  servico.IniciarSimulador();
  ASSERT_TRUE(servico.IniciarServico()) << servico.SaidaServico();

  auto ping = servico.Cliente().Get("/conexao/conexao");
  ASSERT_TRUE(ping);
  EXPECT_EQ(ping->status, 200);
  EXPECT_EQ(ping->body, "ok");

  const nlohmann::json cupom = {
      {"codVenda", 701},
      {"cNPJ", ""},
      {"itens",
       {{{"codITVenda", 1}, {"codigo", "A1"}, {"descricao", "ARROZ"}, {"iCMS", "18"}, {"quantidade", 1},
         {"valor", 10}, {"unidade", "UN"}}}},
      {"formaPagamento",
       {{{"descricaoMoeda", "DINHEIRO"}, {"valor", 10}, {"usaTEF", false}, {"qtde_Parcela", 1}, {"tipo_Cartao", 0},
         {"codCondivenda", 3}}}},
      {"valorTroco", 0},
      {"mensagem", "VOLTE SEMPRE"}};
  auto venda = servico.Cliente().Post("/cupom/imprimircupom?EMPRESA=7&USUARIO=ana", cupom.dump(), "application/json");
  ASSERT_TRUE(venda);
  EXPECT_EQ(venda->status, 200) << venda->body;
  auto r = nlohmann::json::parse(venda->body, nullptr, false);
  ASSERT_FALSE(r.is_discarded()) << venda->body;
  EXPECT_FALSE(r["erroCupom"]) << venda->body;
  EXPECT_EQ(r["codVenda"], 701);
  EXPECT_EQ(r["nrCupom"], "000001");
  EXPECT_NE(LerTexto(servico.Pasta() + "/ECFV/fita.txt").find("ARROZ"), std::string::npos);
  // The sale reached the back office through the unpacked simulator.
  const std::string caminho = "/quelmar/cupom/v1/atualizarcupom";
  ASSERT_TRUE(Aguardar([&] { return servico.ChamadasSimulador(caminho) != "[]"; })) << servico.SaidaServico();
  auto chamadas = nlohmann::json::parse(servico.ChamadasSimulador(caminho), nullptr, false);
  ASSERT_TRUE(chamadas.is_array() && chamadas.size() == 1) << chamadas.dump();
  EXPECT_NE(chamadas[0]["body"].get<std::string>().find("\"codVenda\":701"), std::string::npos) << chamadas.dump();

  const int status = servico.EncerrarServico();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << servico.SaidaServico();
}

TEST_F(PacoteTest, UnpackedSimulatorFindsTheInstalledSchemas) {
  // sefaz-sim looks for the NF-e data beside itself, as the program does
  // (../share/zandrino/nfe): in the scratch root, no build tree and no
  // variable point elsewhere.
  const std::string pasta = pasta_ + "/sefaz";
  ProcessoFilho sim = ProcessoFilho::Iniciar(Raiz() + "/usr/bin/sefaz-sim", {"--dir", pasta}, pasta_,
                                             pasta_ + "/sefaz.out");
  EXPECT_TRUE(Aguardar([&] { return !LerTexto(pasta + "/porta").empty(); }, 30000)) << LerTexto(pasta_ + "/sefaz.out");
  EXPECT_NE(LerTexto(pasta + "/servicos-nfe.ini").find("NFeAutorizacao"), std::string::npos);
  sim.Encerrar(5000);
}

}  // namespace
}  // namespace zandrino::teste
