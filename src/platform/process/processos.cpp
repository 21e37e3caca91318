#include "platform/process/processos.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/base/erro.h"

extern char** environ;

namespace zandrino {
namespace {

std::string TextoErro(int erro) {
  char buffer[256];
  return strerror_r(erro, buffer, sizeof buffer);
}

int AguardarFilho(pid_t pid, int opcoes, int& status) {
  for (;;) {
    pid_t r = waitpid(pid, &status, opcoes);
    if (r >= 0 || errno != EINTR) return r;
  }
}

// Spawns the child; returns 0 or an errno value.
int Disparar(const std::string& programa, const std::vector<std::string>& argumentos, const std::string& pasta,
             const std::string& arquivoSaida, bool novaSessao, pid_t& pid, int entrada = -1) {
  std::string caminho = programa;
  // A relative path is meant from where we stand, not from the child's new
  // working folder.
  if (caminho.find('/') != std::string::npos && caminho.front() != '/') {
    std::error_code ec;
    auto absoluto = std::filesystem::absolute(caminho, ec);
    if (!ec) caminho = absoluto.string();
  }

  std::vector<char*> argv;
  argv.reserve(argumentos.size() + 2);
  argv.push_back(const_cast<char*>(caminho.c_str()));
  for (const auto& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t acoes;
  posix_spawn_file_actions_init(&acoes);
  posix_spawnattr_t atributos;
  posix_spawnattr_init(&atributos);

  if (!pasta.empty()) posix_spawn_file_actions_addchdir_np(&acoes, pasta.c_str());
  if (!arquivoSaida.empty()) {
    posix_spawn_file_actions_addopen(&acoes, STDOUT_FILENO, arquivoSaida.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&acoes, STDOUT_FILENO, STDERR_FILENO);
  }
  if (entrada >= 0) posix_spawn_file_actions_adddup2(&acoes, entrada, STDIN_FILENO);
  // Listening sockets and open files of the service must not live on in a
  // PDF reader or an updater that outlives us.
  posix_spawn_file_actions_addclosefrom_np(&acoes, 3);

  sigset_t vazio, padrao;
  sigemptyset(&vazio);
  sigemptyset(&padrao);
  for (int s : {SIGPIPE, SIGCHLD, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&padrao, s);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (novaSessao) flags |= POSIX_SPAWN_SETSID;
  posix_spawnattr_setflags(&atributos, flags);
  posix_spawnattr_setsigmask(&atributos, &vazio);
  posix_spawnattr_setsigdefault(&atributos, &padrao);

  int r;
  if (caminho.find('/') == std::string::npos)
    r = posix_spawnp(&pid, caminho.c_str(), &acoes, &atributos, argv.data(), environ);
  else
    r = posix_spawn(&pid, caminho.c_str(), &acoes, &atributos, argv.data(), environ);

  posix_spawn_file_actions_destroy(&acoes);
  posix_spawnattr_destroy(&atributos);
  return r;
}

// Reaps the children nobody waits for, so no zombie stays: one thread for the
// whole process, owned by an object that is never destroyed (a child may
// still run when we exit).
class ColetorFilhos {
 public:
  static ColetorFilhos& Processo() {
    static auto* coletor = new ColetorFilhos();
    return *coletor;
  }
  void Acompanhar(pid_t pid) {
    {
      std::lock_guard lock(guarda_);
      filhos_.push_back(pid);
    }
    sinal_.notify_one();
  }

 private:
  ColetorFilhos() : trabalhador_([this] { Trabalhar(); }) {}
  void Trabalhar() {
    std::unique_lock lock(guarda_);
    for (;;) {
      sinal_.wait(lock, [this] { return !filhos_.empty(); });
      std::erase_if(filhos_, [](pid_t pid) {
        int status;
        return AguardarFilho(pid, WNOHANG, status) != 0;  // ended (reaped), or no longer ours
      });
      if (!filhos_.empty()) sinal_.wait_for(lock, std::chrono::milliseconds(200));
    }
  }
  std::mutex guarda_;
  std::condition_variable sinal_;
  std::vector<pid_t> filhos_;
  std::thread trabalhador_;
};

void Preencher(ResultadoProcesso& resultado, int status) {
  resultado.terminou = true;
  if (WIFEXITED(status)) resultado.codigoSaida = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) resultado.sinal = WTERMSIG(status);
}

// Writes the whole text to the pipe; a child that ends without reading all
// of it is its own concern (EPIPE, never SIGPIPE: the pipe is a socket pair
// written with MSG_NOSIGNAL).
void EscreverEntrada(int descritor, const std::string& texto) {
  size_t escrito = 0;
  while (escrito < texto.size()) {
    ssize_t n = send(descritor, texto.data() + escrito, texto.size() - escrito, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    escrito += static_cast<size_t>(n);
  }
}

}  // namespace

ResultadoProcesso ExecutarPrograma(const std::string& programa, const std::vector<std::string>& argumentos,
                                   const OpcoesProcesso& opcoes) {
  ResultadoProcesso resultado;
  bool desanexado = opcoes.espera == EsperaProcesso::NaoAguardar;
  int par[2] = {-1, -1};
  if (opcoes.entrada && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, par) != 0) {
    resultado.erro = errno;
    resultado.mensagem = TextoErro(errno);
    if (opcoes.falha == FalhaInicio::Excecao)
      throw EZandrino("Não foi possível executar " + programa + ": " + resultado.mensagem);
    return resultado;
  }
  int r = programa.empty() ? ENOENT
                           : Disparar(programa, argumentos, opcoes.pastaTrabalho, opcoes.arquivoSaida,
                                      desanexado || opcoes.entrada.has_value(), resultado.pid, par[1]);
  if (opcoes.entrada) {
    close(par[1]);
    if (r == 0) {
      shutdown(par[0], SHUT_RD);
      EscreverEntrada(par[0], *opcoes.entrada);
    }
    close(par[0]);
  }
  if (r != 0) {
    resultado.erro = r;
    resultado.mensagem = TextoErro(r);
    if (opcoes.falha == FalhaInicio::Excecao)
      throw EZandrino("Não foi possível executar " + programa + ": " + resultado.mensagem);
    return resultado;
  }
  resultado.iniciado = true;

  if (desanexado) {
    ColetorFilhos::Processo().Acompanhar(resultado.pid);
    return resultado;
  }

  int status = 0;
  if (AguardarFilho(resultado.pid, 0, status) == resultado.pid) Preencher(resultado, status);
  return resultado;
}

ResultadoProcesso AbrirDocumento(const std::string& documento) {
  OpcoesProcesso opcoes;
  opcoes.espera = EsperaProcesso::NaoAguardar;
  // "--" is not understood by xdg-open; a leading "-" is made harmless by a path prefix.
  std::string alvo = (!documento.empty() && documento.front() == '-') ? "./" + documento : documento;
  return ExecutarPrograma("xdg-open", {alvo}, opcoes);
}

bool ProgramaExecutavel(const std::string& programa) {
  if (programa.empty()) return false;
  auto executavel = [](const std::string& caminho) {
    struct stat info;
    return stat(caminho.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(caminho.c_str(), X_OK) == 0;
  };
  if (programa.find('/') != std::string::npos) return executavel(programa);
  const char* path = getenv("PATH");
  std::string lista = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t inicio = 0;
  for (;;) {
    size_t fim = lista.find(':', inicio);
    std::string pasta = lista.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
    if (pasta.empty()) pasta = ".";
    if (executavel(pasta + "/" + programa)) return true;
    if (fim == std::string::npos) return false;
    inicio = fim + 1;
  }
}

ProcessoFilho::~ProcessoFilho() { Encerrar(); }

ProcessoFilho::ProcessoFilho(ProcessoFilho&& outro) noexcept
    : pid_(outro.pid_), terminou_(outro.terminou_), status_(outro.status_) {
  outro.pid_ = 0;
}

ProcessoFilho& ProcessoFilho::operator=(ProcessoFilho&& outro) noexcept {
  if (this != &outro) {
    Encerrar();
    pid_ = outro.pid_;
    terminou_ = outro.terminou_;
    status_ = outro.status_;
    outro.pid_ = 0;
  }
  return *this;
}

ProcessoFilho ProcessoFilho::Iniciar(const std::string& programa, const std::vector<std::string>& argumentos,
                                     const std::string& pastaTrabalho, const std::string& arquivoSaida) {
  pid_t pid = 0;
  int r = programa.empty() ? ENOENT : Disparar(programa, argumentos, pastaTrabalho, arquivoSaida, false, pid);
  if (r != 0) throw EZandrino("Não foi possível executar " + programa + ": " + TextoErro(r));
  return ProcessoFilho(pid);
}

bool ProcessoFilho::Rodando() {
  if (pid_ <= 0 || terminou_) return false;
  int status = 0;
  if (AguardarFilho(pid_, WNOHANG, status) == pid_) {
    terminou_ = true;
    status_ = status;
    return false;
  }
  return true;
}

int ProcessoFilho::Encerrar(int esperaMs) {
  if (pid_ <= 0) return -1;
  if (!Rodando()) {
    pid_ = 0;
    return status_;
  }
  kill(pid_, SIGTERM);
  auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(esperaMs);
  while (Rodando() && std::chrono::steady_clock::now() < limite)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (!terminou_) {
    kill(pid_, SIGKILL);
    int status = 0;
    if (AguardarFilho(pid_, 0, status) == pid_) status_ = status;
    terminou_ = true;
  }
  pid_ = 0;
  return status_;
}

}  // namespace zandrino
