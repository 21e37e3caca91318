/*
 * Starts real child processes and checks what reaches them: working folder, arguments, standard
 * input and print data. Small shell scripts stand in for external tools and record their call in a
 * file, which the tests read back. Calls that wait for the child can be checked on return; for the
 * others Esperar polls until the record appears. PATH and the current operator are process-wide,
 * so XdgOpenFalso and the ImprimirPDFTeste fixture put them back when they end. Printing without a
 * usable reader goes through a CUPS server set up by the test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "host/integration/arquivos.h"
#include "host/integration/impressao_pdf.h"
#include "host/integration/recupera_curl.h"
#include "host/operator/operador_roteirizado.h"
#include "host/settings/settings.h"
#include "platform/base/arquivo_atomico.h"
#include "platform/process/processos.h"
#include "pasta_programa.h"
#include "platform/base/erro.h"
#include "support/cups/cups_temporario.h"

namespace zandrino {
namespace {

using teste::PastaPrograma;

// A helper program that writes its working folder and arguments, one per
// line, to `saida` (relative to the program folder), through a temporary file
// so a reader never sees half of it.
std::string ScriptRegistrador(const PastaPrograma& programa, const std::string& saida, const std::string& extra = "") {
  std::string destino = programa.Caminho() + saida;
  // The extra commands run before the final mv, so once the record has its final name, whatever
  // they produced is there as well.
  return "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" + destino + ".tmp'\n" + extra +
         "mv '" + destino + ".tmp' '" + destino + "'\n";
}

// Polls every 20 ms for at most about 20 seconds, returning as soon as the condition holds. The
// steady clock keeps the limit right if the system time is changed meanwhile.
bool Esperar(const std::function<bool()>& condicao) {
  auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < limite) {
    if (condicao()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // One last look, since the condition may have become true during the final sleep.
  return condicao();
}

// Puts a fake xdg-open first in PATH for the life of the object.
class XdgOpenFalso {
 public:
  // The old PATH is saved in the initializer, before the body changes it.
  explicit XdgOpenFalso(const PastaPrograma& programa) : antigo_(getenv("PATH") ? getenv("PATH") : "") {
    programa.Gravar("bin/xdg-open", ScriptRegistrador(programa, "aberto.txt"), 0755);
    // Putting the folder in front makes a lookup of xdg-open find the script before an installed
    // one.
    setenv("PATH", (programa.Caminho() + "bin:" + antigo_).c_str(), 1);
  }
  ~XdgOpenFalso() { setenv("PATH", antigo_.c_str(), 1); }

 private:
  std::string antigo_;
};

TEST(ExecutaProcesso, AguardadoRodaNaPastaDoProgramaComOsArgumentos) {
  PastaPrograma programa;
  programa.Gravar("ferramenta", ScriptRegistrador(programa, "args.txt"), 0755);
  // The embedded space and the unexpanded $(id) show that the arguments go to the program as they
  // are, with no shell splitting or evaluating them.
  EXPECT_EQ(ExecutaProcesso(programa.Caminho() + "ferramenta", {"-pse nha", "-y", "$(id)"}, EsperaProcesso::Aguardar),
            1);
  // Waited: the file is complete when the call returns.
  std::string pasta = programa.Caminho();
  // pwd prints the folder without the final slash that Caminho() carries.
  pasta.pop_back();
  EXPECT_EQ(programa.Ler("args.txt"), pasta + "\n-pse nha\n-y\n$(id)\n");
}

TEST(ExecutaProcesso, NaoAguardadoOuFalhaAbremComOProgramaPadrao) {
  PastaPrograma programa;
  XdgOpenFalso xdg(programa);
  struct Caso {
    const char* nome;
    std::string programa;
    EsperaProcesso espera;
  };
  // Both rows end the same way: the path is handed to xdg-open and the result is 0, whether
  // waiting was not asked for or the program could not be started.
  const Caso casos[] = {
      {"não aguardado", programa.Caminho() + "manual.pdf", EsperaProcesso::NaoAguardar},
      {"falha ao iniciar", programa.Caminho() + "nao existe.exe", EsperaProcesso::Aguardar},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    // A record left by the previous case would satisfy the wait below at once.
    std::filesystem::remove(programa.Caminho() + "aberto.txt");
    EXPECT_EQ(ExecutaProcesso(caso.programa, {"ignorado"}, caso.espera), 0);
    ASSERT_TRUE(Esperar([&] { return programa.Existe("aberto.txt"); }));
    // The newlines on both sides make this match a whole line, so a path containing a space must
    // have arrived as one argument.
    EXPECT_NE(programa.Ler("aberto.txt").find("\n" + caso.programa + "\n"), std::string::npos);
    EXPECT_EQ(programa.Ler("aberto.txt").find("ignorado"), std::string::npos);
  }
}

TEST(RecuperarCurl, RodaOArquivoSoQuandoFaltaOCurl) {
  struct Caso {
    const char* nome;
    bool curlPresente;
    bool arquivoPresente;
    std::string senhaIni;  // empty: not in the settings file
    int esperado;
    std::string senha;  // what reaches the archive's standard input; empty: it must not run
  };
  // Two conditions must meet for a run: curl is missing and the archive is there. The result is
  // then 1; otherwise it is -1 and nothing is started.
  const Caso casos[] = {
      {"falta o curl: senha padrão", false, true, "", 1, "kelduro\n"},
      {"senha vinda da configuração", false, true, "outra senha", 1, "outra senha\n"},
      {"curl presente", true, true, "", -1, ""},
      {"sem o arquivo de recuperação", false, false, "", -1, ""},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    // A new folder for each case, so a curl or a setting from an earlier row cannot change the
    // outcome.
    PastaPrograma programa;
    if (caso.curlPresente) programa.Gravar("curl", "", 0755);
    // Records its arguments, its own command line as the system shows it to
    // every local user, and what came on its standard input.
    if (caso.arquivoPresente)
      programa.Gravar("recupera_curl",
                      ScriptRegistrador(programa, "args.txt",
                                        "tr '\\0' ' ' < /proc/$$/cmdline > cmdline.txt\ncat > stdin.txt\ntouch curl\n"),
                      0755);
    if (!caso.senhaIni.empty()) GravarIni("ATUALIZADOR", "SENHA_ARQUIVO", caso.senhaIni, CaminhoIni());

    EXPECT_EQ(RecuperarCurl(), caso.esperado);
    if (caso.senha.empty()) {
      EXPECT_FALSE(programa.Existe("args.txt"));
    } else {
      std::string registro = programa.Ler("args.txt");
      // The first line of the record is the working folder; the arguments start after it.
      EXPECT_EQ(registro.substr(registro.find('\n') + 1), "-y\n");
      EXPECT_EQ(programa.Ler("stdin.txt"), caso.senha);
      const std::string cmdline = programa.Ler("cmdline.txt");
      // Proves the command line was really captured; without this, the absence check that follows
      // would also pass on an empty file.
      EXPECT_NE(cmdline.find("recupera_curl -y"), std::string::npos) << cmdline;
      // The final newline is cut from the expected password first: it exists only on standard
      // input, and searching with it could miss a password in the command line.
      EXPECT_EQ(cmdline.find(caso.senha.substr(0, caso.senha.size() - 1)), std::string::npos) << cmdline;
      EXPECT_TRUE(programa.Existe("curl"));
    }
  }
}

// The real thing: a 7-Zip self-extractor with an encrypted archive (file
// names included) gets its password on standard input and extracts curl.
TEST(RecuperarCurl, AutoExtraivel7ZipRecebeASenhaPelaEntradaPadrao) {
  const std::string modulo = "/usr/lib/p7zip/7zCon.sfx";
  ASSERT_TRUE(std::filesystem::exists(modulo)) << "p7zip-full is not installed (scripts/install-deps.sh)";
  PastaPrograma origem;
  PastaPrograma programa;  // the program's folder: made last
  origem.Gravar("curl", "#!/bin/sh\necho curl restaurado\n", 0755);
  // The names given to 7z are relative, so it has to run in the folder that holds curl.
  OpcoesProcesso opcoes;
  opcoes.pastaTrabalho = origem.Caminho();
  opcoes.arquivoSaida = origem.Caminho() + "7z.out";
  auto criado = ExecutarPrograma("7z", {"a", "-pchave do arquivo", "-mhe=on", "arquivo.7z", "curl"}, opcoes);
  ASSERT_EQ(criado.codigoSaida, 0) << origem.Ler("7z.out");
  // A self-extractor is the extraction module with the archive's bytes joined directly behind it.
  programa.Gravar("recupera_curl", LerArquivo(modulo) + origem.Ler("arquivo.7z"), 0755);

  // With a wrong password the result is still 1: it tells that the archive was run, not that curl
  // came out. Only the presence of the file shows success.
  GravarIni("ATUALIZADOR", "SENHA_ARQUIVO", "senha errada", CaminhoIni());
  EXPECT_EQ(RecuperarCurl(), 1);
  EXPECT_FALSE(programa.Existe("curl"));

  // The failed attempt left no curl, so the same archive is run again, now with the matching
  // password.
  GravarIni("ATUALIZADOR", "SENHA_ARQUIVO", "chave do arquivo", CaminhoIni());
  EXPECT_EQ(RecuperarCurl(), 1);
  ASSERT_TRUE(programa.Existe("curl"));
  EXPECT_EQ(programa.Ler("curl"), "#!/bin/sh\necho curl restaurado\n");
}

// Gives each test a PDF whose name contains a space and a scripted operator that collects message
// boxes, so a test can tell whether the user was bothered.
class ImprimirPDFTeste : public ::testing::Test {
 protected:
  void SetUp() override {
    operador_ = std::make_shared<OperadorRoteirizado>();
    DefinirOperador(operador_);
    programa_.Gravar("PDF/ArquivoPDF Vendas.pdf", conteudo_);
    pdf_ = programa_.Caminho() + "PDF/ArquivoPDF Vendas.pdf";
  }
  // The operator is global; without this reset, later tests would keep talking to this fixture's
  // one.
  void TearDown() override { DefinirOperador(std::make_shared<OperadorSemJanela>()); }

  PastaPrograma programa_;
  std::shared_ptr<OperadorRoteirizado> operador_;
  // The bytes above 0x7F reveal any text conversion on the way to the printer.
  const std::string conteudo_ = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\ntrailer <<>>\n%%EOF\n";
  std::string pdf_;
};

TEST_F(ImprimirPDFTeste, LeitorRecebeOArquivoComoUmArgumento) {
  programa_.Gravar("leitor-pdf", ScriptRegistrador(programa_, "leitor.txt"), 0755);
  // Results above 32 mean success and lower ones are error codes, the convention of the Windows
  // ShellExecute call.
  EXPECT_GT(ImprimirPDF(pdf_, programa_.Caminho() + "leitor-pdf"), 32);
  // ImprimirPDF does not wait for the reader to finish, so its record may appear later.
  ASSERT_TRUE(Esperar([&] { return programa_.Existe("leitor.txt"); }));
  std::string registro = programa_.Ler("leitor.txt");
  EXPECT_EQ(registro.substr(registro.find('\n') + 1), pdf_ + "\n");
  EXPECT_TRUE(operador_->Caixas().empty());
}

TEST_F(ImprimirPDFTeste, FalhaAoIniciarOLeitorAvisaOOperador) {
  // Executable, but its interpreter is missing: the start itself fails.
  programa_.Gravar("leitor-quebrado", "#!/nao/existe/interpretador\n", 0755);
  // 2 is the file-not-found code of that convention, and the box shows the text belonging to it.
  EXPECT_EQ(ImprimirPDF(pdf_, programa_.Caminho() + "leitor-quebrado"), 2);
  auto caixas = operador_->Caixas();
  ASSERT_EQ(caixas.size(), 1u);
  EXPECT_EQ(caixas[0].titulo, "Atenção");
  EXPECT_EQ(caixas[0].texto, "O arquivo especificado não foi encontrado.");
  // 31 and 33 lie on either side of the limit: 31 is an error with a text of its own, while 33 is
  // a success and yields no text.
  EXPECT_EQ(TextoErroShell(31), "Não há nenhum aplicativo pdf associado ao padrão do windows. (ex: Adobe Reader)");
  EXPECT_EQ(TextoErroShell(33), "");
}

TEST_F(ImprimirPDFTeste, SemLeitorUsavelVaiParaAImpressoraPadrao) {
  teste::CupsTemporario cups;
  cups.AdicionarImpressora("Outra");
  cups.AdicionarImpressora("Relatorios");
  // With two printers and no default, printing raises instead of picking one of them.
  EXPECT_THROW(ImprimirPDF(pdf_, ""), EZandrino);  // no default printer yet

  DefinirImpressoraPadrao("Relatorios");
  EXPECT_EQ(ImpressoraPadrao(), "Relatorios");
  // An empty reader and a Windows path that does not exist here must both lead to the printer,
  // without a message box.
  for (const std::string leitor : {"", "C:\\Arquivos de Programas\\Adobe\\Reader\\AcroRd32.exe"}) {
    SCOPED_TRACE(leitor);
    EXPECT_GT(ImprimirPDF(pdf_, leitor), 32);
    auto trabalhos = cups.Trabalhos("Relatorios");
    ASSERT_FALSE(trabalhos.empty());
    // The printed data must equal the PDF byte for byte, and the job is titled with the file name
    // alone, without its folder.
    EXPECT_EQ(cups.AguardarSaida("Relatorios", trabalhos.back().id), conteudo_);
    EXPECT_EQ(trabalhos.back().titulo, "ArquivoPDF Vendas.pdf");
  }
  EXPECT_TRUE(cups.Trabalhos("Outra").empty());
  EXPECT_TRUE(operador_->Caixas().empty());
}

}  // namespace
}  // namespace zandrino
