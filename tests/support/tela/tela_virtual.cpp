/*
 * Gives browser tests a private X display, a simulated portal and child programs with fed input,
 * and stops those processes when their objects go. TelaVirtual starts Xvfb, reads the display
 * number back over a pipe, exports DISPLAY and then drives windows by running xdotool. PortalSim
 * learns its port from a file and asks the simulator over HTTP which requests it recorded. Waits
 * for a state go through AguardarCondicao, which polls up to a deadline. Environment changes hold
 * for the whole process, so the screen must exist before the programs that need it start.
 */
#include "tela_virtual.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

// Spawned programs get this array as it stands at the spawn, so earlier setenv calls reach them.
extern char** environ;

namespace zandrino::teste {

namespace fs = std::filesystem;

std::string PastaTemporaria(const std::string& prefixo) {
  std::string modelo = "/tmp/" + prefixo + "-XXXXXX";
  return mkdtemp(modelo.data());
}

std::string LerArquivoTexto(const std::string& caminho) {
  std::ifstream arquivo(caminho, std::ios::binary);
  std::ostringstream texto;
  texto << arquivo.rdbuf();
  return texto.str();
}

// The condition is checked before the clock, so a limit of 0 still gives one check, which
// ~ProgramaTeste relies on. A slow condition can run past the deadline.
bool AguardarCondicao(const std::function<bool()>& condicao, int limiteMs) {
  const auto fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(limiteMs);
  while (true) {
    if (condicao()) return true;
    if (std::chrono::steady_clock::now() >= fim) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

namespace {

// Runs a short helper program (xdotool, xwd) and returns its output.
std::string Rodar(const std::vector<std::string>& argumentos) {
  // The folder is made for this call, so two calls do not share an output file. The exit code is
  // dropped: a failed program yields whatever it wrote.
  const std::string saida = PastaTemporaria("tela-saida") + "/saida";
  OpcoesProcesso opcoes;
  opcoes.arquivoSaida = saida;
  std::vector<std::string> resto(argumentos.begin() + 1, argumentos.end());
  ExecutarPrograma(argumentos[0], resto, opcoes);
  std::string texto = LerArquivoTexto(saida);
  fs::remove_all(fs::path(saida).parent_path());
  return texto;
}

}  // namespace

TelaVirtual::TelaVirtual() {
  // Each screen takes a display number of its own at random rather than the
  // lowest free one, so servers of test runs side by side (or one left behind)
  // never meet on the same display. A number already taken makes the server
  // end at once, and so does one that reported its display but takes no
  // client: the next try takes another number.
  std::mt19937 sorteio(std::random_device{}() ^ static_cast<unsigned>(getpid()));
  for (int tentativa = 0; tentativa < 5 && !iniciada_; ++tentativa) {
    // IniciarXvfb reads the pipe only while erro_ is empty, so the message of the previous try
    // must go first.
    erro_.clear();
    // The number lies between 100 and 30099: a draw of 30007 gives 30007 % 30000 = 7, so display
    // :107.
    if (!IniciarXvfb(100 + static_cast<int>(sorteio() % 30000))) {
      if (xvfb_ < 0) return;  // not installed: no point in trying again
      Parar();
      continue;
    }
    // xdotool finds the server through DISPLAY, so it is set before the check and removed again
    // when no client is accepted.
    setenv("DISPLAY", display_.c_str(), 1);
    OpcoesProcesso silencioso;
    silencioso.arquivoSaida = "/dev/null";
    const auto aceita = [&] { return ExecutarPrograma("xdotool", {"getdisplaygeometry"}, silencioso).codigoSaida == 0; };
    if (AguardarCondicao(aceita, 10000)) {
      iniciada_ = true;
    } else {
      erro_ = "Xvfb took no client on " + display_ + ": " + LerArquivoTexto(registroXvfb_);
      std::fprintf(stderr, "%s\n", erro_.c_str());  // kept in the test's output when a later try works
      unsetenv("DISPLAY");
      Parar();
    }
  }
  if (!iniciada_) return;
  setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  // Chromium refuses to start as root with its sandbox on.
  if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
}

bool TelaVirtual::IniciarXvfb(int pedido) {
  // Xvfb writes the display number on this pipe once it takes clients.
  int canal[2];
  if (pipe(canal) != 0) {
    erro_ = "pipe";
    return false;
  }
  // Started here rather than through ExecutarPrograma, which closes every
  // inherited descriptor: Xvfb must keep the pipe's writing end.
  {
    const std::string fd = std::to_string(canal[1]);
    const std::string display = ":" + std::to_string(pedido);
    // -noreset: the server otherwise resets when its last client leaves (the
    // connection check below, a program that closed), and a program connecting
    // meanwhile is dropped.
    const char* argv[] = {"Xvfb",        display.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                          "-nolisten", "tcp",           "-noreset",   nullptr};
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_addopen(&acoes, 1, "/dev/null", O_WRONLY, 0);
    // Its messages are kept: they say why a server went away.
    if (registroXvfb_.empty()) registroXvfb_ = PastaTemporaria("xvfb") + "/xvfb.log";
    // O_TRUNC empties the log at each try while the folder is reused, so erro_ quotes the current
    // server.
    posix_spawn_file_actions_addopen(&acoes, 2, registroXvfb_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (posix_spawnp(&xvfb_, "Xvfb", &acoes, nullptr, const_cast<char**>(argv), environ) != 0) {
      xvfb_ = -1;
      erro_ = "Xvfb is not installed";
    }
    posix_spawn_file_actions_destroy(&acoes);
  }
  // The parent's copy must be closed, or the read below would not see end of file when Xvfb dies
  // before writing its number.
  close(canal[1]);
  std::string numero;
  pollfd espera{canal[0], POLLIN, 0};
  const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (erro_.empty() && std::chrono::steady_clock::now() < fim) {
    // Polls of 200 ms let the loop look at the 20 second deadline in between.
    if (poll(&espera, 1, 200) <= 0) continue;
    char c;
    ssize_t n = read(canal[0], &c, 1);
    if (n <= 0) break;
    if (c == '\n') break;
    numero += c;
  }
  close(canal[0]);
  if (numero.empty()) {
    if (erro_.empty()) erro_ = "Xvfb did not start on :" + std::to_string(pedido) + ": " + LerArquivoTexto(registroXvfb_);
    return false;
  }
  display_ = ":" + numero;
  return true;
}

std::string TelaVirtual::Diagnostico() const {
  std::string estado = "Xvfb " + display_;
  // Zeroed because waitid with WNOHANG also returns 0 while the child runs; an si_pid still at 0
  // tells the two cases apart.
  siginfo_t fim{};
  if (xvfb_ <= 0) {
    estado += " not started";
  } else if (waitid(P_PID, xvfb_, &fim, WEXITED | WNOHANG | WNOWAIT) == 0 && fim.si_pid == xvfb_) {
    // Looked at without reaping it: Parar still collects it.
    estado += (fim.si_code == CLD_EXITED ? " ended with " : " killed by signal ") + std::to_string(fim.si_status);
  } else {
    estado += " running";
  }
  return estado + "\n" + LerArquivoTexto(registroXvfb_) + Rodar({"ls", "-la", "/tmp/.X11-unix"}) +
         Rodar({"sh", "-c", "ls -la /tmp/.X*-lock; cat /tmp/.X*-lock; ss -xlp | grep X11; pgrep -a Xvfb"});
}

// Asks with SIGTERM, waits up to 5 seconds, then kills. Both paths reap the child and reset xvfb_,
// so a second call does nothing and cannot signal a reused process number.
void TelaVirtual::Parar() {
  if (xvfb_ <= 0) return;
  kill(xvfb_, SIGTERM);
  int status = 0;
  if (!AguardarCondicao([&] { return waitpid(xvfb_, &status, WNOHANG) == xvfb_; }, 5000)) {
    kill(xvfb_, SIGKILL);
    waitpid(xvfb_, &status, 0);
  }
  xvfb_ = -1;
}

TelaVirtual::~TelaVirtual() {
  if (iniciada_) unsetenv("DISPLAY");
  Parar();
  if (!registroXvfb_.empty()) fs::remove_all(fs::path(registroXvfb_).parent_path());
}

// Searches again at each check and keeps the first line of output; an empty line means keep
// waiting.
std::string TelaVirtual::AguardarJanela(const std::string& titulo, int limiteMs) const {
  std::string janela;
  AguardarCondicao(
      [&] {
        std::istringstream linhas(Rodar({"xdotool", "search", "--onlyvisible", "--name", titulo}));
        std::getline(linhas, janela);
        return !janela.empty();
      },
      limiteMs);
  return janela;
}

bool TelaVirtual::Clicar(const std::string& titulo, int x, int y) const {
  // Qt may replace a window's native window while it is being shown (an
  // embedded browser changes its surface): the window is looked up again
  // by its title at every try.
  std::string ultimaSaida;
  // With no such window each try spends 5 seconds in AguardarJanela, so the 10 second limit allows
  // about two lookups.
  bool clicou = AguardarCondicao(
      [&] {
        const std::string janela = AguardarJanela(titulo, 5000);
        if (janela.empty()) return false;
        const std::string pasta = PastaTemporaria("tela-clique");
        OpcoesProcesso opcoes;
        opcoes.arquivoSaida = pasta + "/saida";
        auto r = ExecutarPrograma("xdotool", {"mousemove", "--window", janela, std::to_string(x), std::to_string(y),
                                              "click", "1"},
                                  opcoes);
        ultimaSaida = LerArquivoTexto(opcoes.arquivoSaida);
        fs::remove_all(pasta);
        return r.terminou && r.codigoSaida == 0;
      },
      10000);
  if (!clicou) ADD_FAILURE() << "xdotool: " << ultimaSaida;
  return clicou;
}

// Both numbers must be read, as from "Geometry: 800x600", before the wait ends early. A height
// still 0 is reported as a test failure.
std::pair<int, int> TelaVirtual::Tamanho(const std::string& titulo) const {
  int largura = 0, altura = 0;
  std::string texto;
  std::string janela;
  AguardarCondicao(
      [&] {
        janela = AguardarJanela(titulo, 5000);
        texto = Rodar({"xdotool", "getwindowgeometry", janela});
        const auto pos = texto.find("Geometry: ");
        return pos != std::string::npos && std::sscanf(texto.c_str() + pos, "Geometry: %dx%d", &largura, &altura) == 2;
      },
      5000);
  if (altura == 0) ADD_FAILURE() << "xdotool getwindowgeometry " << janela << ": " << texto;
  return {largura, altura};
}

bool TelaVirtual::Tecla(const std::string& titulo, const std::string& tecla) const {
  // The key goes to the window that has the focus, so focus comes first. The result reflects the
  // key command alone.
  Rodar({"xdotool", "windowfocus", AguardarJanela(titulo, 5000)});
  auto r = ExecutarPrograma("xdotool", {"key", tecla});
  return r.terminou && r.codigoSaida == 0;
}

void TelaVirtual::Fotografar(const std::string& nome) const {
  fs::create_directories(ARTEFATOS_TESTE);
  Rodar({"xwd", "-root", "-silent", "-display", display_, "-out", std::string(ARTEFATOS_TESTE) + "/" + nome + ".xwd"});
}

// The simulator counts as ready once the file porta has content. If it cannot start or writes
// nothing within 10 seconds, porta_ stays 0 and Iniciado() is false.
PortalSim::PortalSim(const std::string& pasta, const std::string& usuario, const std::string& senha, int atrasoMs,
                     const std::string& dossie) {
  fs::create_directories(pasta);
  std::vector<std::string> argumentos = {"--dir",   pasta, "--usuario", usuario, "--senha", senha, "--atraso-ms",
                                         std::to_string(atrasoMs)};
  if (!dossie.empty()) argumentos.insert(argumentos.end(), {"--dossie", dossie});
  try {
    processo_ = ProcessoFilho::Iniciar(PORTAL_SIM_BIN, argumentos, pasta, pasta + "/portal-sim.log");
  } catch (const std::exception&) {
    return;
  }
  if (AguardarCondicao([&] { return !LerArquivoTexto(pasta + "/porta").empty(); }, 10000))
    porta_ = std::atoi(LerArquivoTexto(pasta + "/porta").c_str());
}

PortalSim::~PortalSim() { processo_.Encerrar(3000); }

nlohmann::json PortalSim::Chamadas() const {
  httplib::Client cliente("127.0.0.1", porta_);
  auto resposta = cliente.Get("/__sim/chamadas");
  // No answer counts as no calls yet, so callers that poll go on waiting.
  return resposta ? nlohmann::json::parse(resposta->body) : nlohmann::json::array();
}

nlohmann::json PortalSim::Chamada(const std::string& metodo, const std::string& caminho) const {
  for (const auto& chamada : Chamadas())
    if (chamada["metodo"] == metodo && chamada["caminho"] == caminho) return chamada;
  return nullptr;
}

bool PortalSim::AguardarPagina(const std::string& nome, int limiteMs) const {
  return AguardarCondicao(
      [&] {
        for (const auto& chamada : Chamadas())
          if (chamada["caminho"] == "/__sim/pronto" && chamada["campos"].value("pagina", "") == nome) return true;
        return false;
      },
      limiteMs);
}

// The option goes last because a later setting overrides an earlier one: halt_on_error=1 becomes
// halt_on_error=1:detect_leaks=0. Without ASAN_OPTIONS nothing changes and nothing is restored.
SemVazamentosNavegador::SemVazamentosNavegador() {
  const char* atual = std::getenv("ASAN_OPTIONS");
  if (!atual) return;
  definido_ = true;
  anterior_ = atual;
  setenv("ASAN_OPTIONS", (anterior_ + ":detect_leaks=0").c_str(), 1);
}

SemVazamentosNavegador::~SemVazamentosNavegador() {
  if (definido_) setenv("ASAN_OPTIONS", anterior_.c_str(), 1);
}

ProgramaTeste::ProgramaTeste(const std::string& programa, const std::vector<std::string>& argumentos,
                             const std::string& entrada, const std::string& saida) {
  // Must live until posix_spawn has passed on the environment; the constructor's end restores it
  // for later programs.
  SemVazamentosNavegador semVazamentos;
  int canal[2];
  // O_CLOEXEC keeps the writing end out of the child, which would otherwise hold its own input
  // open. The dup2 onto 0 drops the flag for the copy it needs.
  if (pipe2(canal, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t acoes;
  posix_spawn_file_actions_init(&acoes);
  posix_spawn_file_actions_adddup2(&acoes, canal[0], 0);
  posix_spawn_file_actions_addopen(&acoes, 1, saida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&acoes, 1, 2);
  std::vector<char*> argv{const_cast<char*>(programa.c_str())};
  for (const auto& argumento : argumentos) argv.push_back(const_cast<char*>(argumento.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, programa.c_str(), &acoes, nullptr, argv.data(), environ) == 0) pid_ = pid;
  posix_spawn_file_actions_destroy(&acoes);
  close(canal[0]);
  // Without this, a program that ends before reading its input would end the test process with
  // SIGPIPE. It stays in force for the whole process.
  signal(SIGPIPE, SIG_IGN);
  if (!entrada.empty() && write(canal[1], entrada.data(), entrada.size()) < 0) {
  }
  close(canal[1]);
}

ProgramaTeste::~ProgramaTeste() { Aguardar(0); }

// A program ended by a signal also gives -1. pid_ is cleared on both paths, so the status can be
// collected once and later calls return -1 at once.
int ProgramaTeste::Aguardar(int limiteMs) {
  if (pid_ <= 0) return -1;
  int status = 0;
  bool terminou = AguardarCondicao([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, limiteMs);
  if (!terminou) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return -1;
  }
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace zandrino::teste
