/*
 * Starts real child processes and checks what reached them and how they ended. Most of the
 * ExecutarPrograma tests run either eco_argumentos, whose report file is read back with Relatorio,
 * or a /bin/sh command that writes its findings to files. PastaTemporaria holds such files and
 * removes them at the end of the test. Where the child runs on in the background, Esperar polls
 * for the expected effect instead of assuming a fixed delay. Failures to start are checked both as
 * returned values and as exceptions.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/base/erro.h"
#include "platform/process/processos.h"

namespace zandrino {
namespace {

namespace fs = std::filesystem;

// Owns a uniquely named folder for the length of a scope. Declare it before the objects that use
// its files, so that it is destroyed after them.
class PastaTemporaria {
 public:
  PastaTemporaria() {
    std::string modelo = (fs::temp_directory_path() / "zproc.XXXXXX").string();
    // mkdtemp writes the chosen name over the XXXXXX in place, so it needs the writable buffer of
    // a non-const string.
    caminho_ = mkdtemp(modelo.data());
  }
  ~PastaTemporaria() {
    // The overload with an error_code reports failure without throwing, which matters inside a
    // destructor.
    std::error_code ec;
    fs::remove_all(caminho_, ec);
  }
  const std::string& Caminho() const { return caminho_; }

 private:
  std::string caminho_;
};

// Reads in binary, keeping NUL bytes. A file that cannot be opened gives an empty string, so
// callers see a failed comparison rather than an exception.
std::string Ler(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The NUL-separated report of eco_argumentos: working folder, then arguments.
std::vector<std::string> Relatorio(const std::string& caminho) {
  std::string texto = Ler(caminho);
  std::vector<std::string> partes;
  size_t inicio = 0;
  // Each NUL closes one part, so an empty argument survives as an empty string: "/tmp\0\0a\0"
  // gives "/tmp", "" and "a". Bytes after the last NUL are dropped.
  for (size_t i = 0; i < texto.size(); ++i)
    if (texto[i] == '\0') {
      partes.push_back(texto.substr(inicio, i - inicio));
      inicio = i + 1;
    }
  return partes;
}

// Polls every 20 ms for up to 20 seconds and returns as soon as the condition holds. The last
// check after the deadline covers a condition that became true during the final sleep.
bool Esperar(const std::function<bool()>& condicao) {
  auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < limite) {
    if (condicao()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return condicao();
}

TEST(ExecutarPrograma, ArgumentosChegamIntactosAoFilho) {
  PastaTemporaria pasta;
  std::string saida = pasta.Caminho() + "/saida.bin";
  // This file appears only if some shell interprets one of the arguments in the "shell" case;
  // passed on literally, they create nothing.
  std::string marcador = pasta.Caminho() + "/injetado";
  struct Caso {
    const char* nome;
    std::vector<std::string> argumentos;
  };
  const Caso casos[] = {
      {"brancos", {"com brancos", "  nas pontas  ", "a\tb"}},
      {"shell", {"; touch " + marcador, "$(touch " + marcador + ")", "`touch " + marcador + "`", "| cat", "&& x"}},
      {"aspas e curingas", {"\"entre aspas\"", "'simples'", "*", "~", "$HOME", "\\n"}},
      {"vazio e acentos", {"", "AÇÚCAR & CIA", "-p", "--", "linha\nnova"}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    OpcoesProcesso opcoes;
    // The cases share one output file, so the comparison relies on each run replacing what the run
    // before it wrote.
    opcoes.arquivoSaida = saida;
    auto r = ExecutarPrograma(ECO_ARGUMENTOS, caso.argumentos, opcoes);
    ASSERT_TRUE(r.iniciado) << r.mensagem;
    EXPECT_TRUE(r.terminou);
    EXPECT_EQ(r.codigoSaida, 0);
    auto relatorio = Relatorio(saida);
    ASSERT_FALSE(relatorio.empty());
    // Skips the first part of the report, which is the working folder.
    EXPECT_EQ(std::vector<std::string>(relatorio.begin() + 1, relatorio.end()), caso.argumentos);
    EXPECT_FALSE(fs::exists(marcador));
  }
}

TEST(ExecutarPrograma, UsaPastaDeTrabalhoEDevolveCodigoDeSaida) {
  PastaTemporaria pasta;
  fs::create_directory(pasta.Caminho() + "/com espaço");
  std::string saida = pasta.Caminho() + "/saida.bin";
  OpcoesProcesso opcoes;
  opcoes.pastaTrabalho = pasta.Caminho() + "/com espaço";
  opcoes.arquivoSaida = saida;
  auto r = ExecutarPrograma(ECO_ARGUMENTOS, {"--sair=7"}, opcoes);
  ASSERT_TRUE(r.iniciado);
  EXPECT_EQ(r.codigoSaida, 7);
  auto relatorio = Relatorio(saida);
  ASSERT_FALSE(relatorio.empty());
  // Both sides are made canonical because getcwd reports a path with symbolic links resolved,
  // while the temporary folder may have been reached through one.
  EXPECT_EQ(fs::canonical(relatorio[0]), fs::canonical(opcoes.pastaTrabalho));
}

TEST(ExecutarPrograma, FalhaDeInicioVoltaComoValorOuExcecao) {
  struct Caso {
    const char* nome;
    std::string programa;
    int erro;
  };
  PastaTemporaria pasta;
  std::string naoExecutavel = pasta.Caminho() + "/texto.sh";
  std::ofstream(naoExecutavel) << "#!/bin/sh\n";
  // Without any execute bit the start fails with EACCES even for root.
  chmod(naoExecutavel.c_str(), 0644);
  const Caso casos[] = {
      {"caminho inexistente", pasta.Caminho() + "/nao_existe", ENOENT},
      {"nome fora do PATH", "zandrino-programa-que-nao-existe", ENOENT},
      {"sem permissão de execução", naoExecutavel, EACCES},
      {"vazio", "", ENOENT},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    auto r = ExecutarPrograma(caso.programa, {"x"});
    EXPECT_FALSE(r.iniciado);
    EXPECT_EQ(r.erro, caso.erro);
    EXPECT_FALSE(r.mensagem.empty());
    OpcoesProcesso exigir;
    // The same program is tried twice: with default options the error comes back in the result,
    // and with this one it is thrown.
    exigir.falha = FalhaInicio::Excecao;
    EXPECT_THROW(ExecutarPrograma(caso.programa, {}, exigir), EZandrino);
  }
}

TEST(ExecutarPrograma, NaoAguardadoNaoDeixaZumbi) {
  OpcoesProcesso opcoes;
  opcoes.espera = EsperaProcesso::NaoAguardar;
  opcoes.arquivoSaida = "/dev/null";
  auto r = ExecutarPrograma(ECO_ARGUMENTOS, {"--sair=3"}, opcoes);
  ASSERT_TRUE(r.iniciado);
  EXPECT_FALSE(r.terminou);
  std::string proc = "/proc/" + std::to_string(r.pid);
  // The background reaper collects the child; an unreaped child stays as a
  // /proc entry in state Z.
  EXPECT_TRUE(Esperar([&] { return !fs::exists(proc); }));
}

TEST(AbrirDocumento, EntregaOCaminhoComoUmArgumentoAoXdgOpen) {
  PastaTemporaria pasta;
  std::string registro = pasta.Caminho() + "/aberto.txt";
  std::string falso = pasta.Caminho() + "/xdg-open";
  std::ofstream(falso) << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << registro << ".tmp'\nmv '" << registro
                       << ".tmp' '" << registro << "'\n";
  chmod(falso.c_str(), 0755);
  // Copied into a string before setenv, which may invalidate the pointer returned by getenv.
  std::string pathAntigo = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", (pasta.Caminho() + ":" + pathAntigo).c_str(), 1);
  auto r = AbrirDocumento("/tmp/relatório de vendas; rm -rf x.pdf");
  // Restored before the assertions, since a failing ASSERT leaves the function and would pass the
  // altered PATH on to later tests.
  setenv("PATH", pathAntigo.c_str(), 1);
  ASSERT_TRUE(r.iniciado) << r.mensagem;
  ASSERT_TRUE(Esperar([&] { return fs::exists(registro); }));
  // The leading 1 is the argument count: spaces and the semicolon did not split the path.
  EXPECT_EQ(Ler(registro), "1|/tmp/relatório de vendas; rm -rf x.pdf");
}

TEST(ProgramaExecutavel, DistingueProgramasDeOutrosArquivos) {
  PastaTemporaria pasta;
  std::string texto = pasta.Caminho() + "/doc.pdf";
  std::ofstream(texto) << "%PDF";
  EXPECT_TRUE(ProgramaExecutavel(ECO_ARGUMENTOS));
  EXPECT_TRUE(ProgramaExecutavel("sh"));
  EXPECT_FALSE(ProgramaExecutavel(texto));
  // A folder normally carries execute bits too, so testing the permission alone would wrongly
  // accept it.
  EXPECT_FALSE(ProgramaExecutavel(pasta.Caminho()));
  EXPECT_FALSE(ProgramaExecutavel("C:\\Arquivos de Programas\\Adobe\\AcroRd32.exe"));
  EXPECT_FALSE(ProgramaExecutavel(""));
}

TEST(ProcessoFilho, EncerrarTerminaUmFilhoQueNaoSaiSozinho) {
  // With --dormir the child loops on pause() and does not exit by itself, so only a signal can end
  // it.
  auto filho = ProcessoFilho::Iniciar(ECO_ARGUMENTOS, {"--dormir"}, "", "/dev/null");
  ASSERT_GT(filho.Pid(), 0);
  EXPECT_TRUE(filho.Rodando());
  int status = filho.Encerrar();
  // The status is in wait() form: it shows death by signal, here SIGTERM, and not an exit code.
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_FALSE(filho.Rodando());
  EXPECT_THROW(ProcessoFilho::Iniciar("/nao/existe", {}), EZandrino);
}

}  // namespace
}  // namespace zandrino

namespace zandrino {
namespace {

// A password handed through standard input reaches the child, never shows in
// its command line, and the child has no terminal to ask on instead.
TEST(ExecutarPrograma, EntradaChegaPelaEntradaPadraoSemAparecerNaLinhaDeComando) {
  PastaTemporaria pasta;
  OpcoesProcesso opcoes;
  opcoes.pastaTrabalho = pasta.Caminho();
  opcoes.entrada = "senha-secreta\n";
  // The shell's own command line is read through $$. The exec on /dev/tty runs in a subshell, so
  // its failure does not end the script, and it fails when the process has no controlling
  // terminal.
  auto resultado = ExecutarPrograma(
      "/bin/sh",
      {"-c", "cat /proc/$$/cmdline > cmdline.txt; cat > entrada.txt; "
             "if (exec </dev/tty) 2>/dev/null; then echo com > tty.txt; else echo sem > tty.txt; fi"},
      opcoes);
  ASSERT_TRUE(resultado.iniciado) << resultado.mensagem;
  EXPECT_EQ(resultado.codigoSaida, 0);
  EXPECT_EQ(Ler(pasta.Caminho() + "/entrada.txt"), "senha-secreta\n");
  const std::string cmdline = Ler(pasta.Caminho() + "/cmdline.txt");
  // Proves the command line was really captured; an empty file would satisfy the next check
  // without showing anything.
  EXPECT_NE(cmdline.find("/bin/sh"), std::string::npos);
  EXPECT_EQ(cmdline.find("senha-secreta"), std::string::npos);
  EXPECT_EQ(Ler(pasta.Caminho() + "/tty.txt"), "sem\n");
}

TEST(ExecutarPrograma, FilhoQueNaoLeAEntradaNaoDerrubaQuemChama) {
  OpcoesProcesso opcoes;
  // Four MiB is far beyond the default capacity of a Linux pipe, so a caller writing through one
  // would still be writing when the child exits, and must survive the broken pipe.
  opcoes.entrada = std::string(4 * 1024 * 1024, 'x');
  auto resultado = ExecutarPrograma("/bin/sh", {"-c", "exit 3"}, opcoes);
  ASSERT_TRUE(resultado.iniciado);
  EXPECT_EQ(resultado.codigoSaida, 3);

  opcoes.entrada = "x";
  // Pending input must not turn a failed start into anything but the usual returned result.
  EXPECT_FALSE(ExecutarPrograma("/nao/existe", {}, opcoes).iniciado);
}

}  // namespace
}  // namespace zandrino
