#pragma once
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace zandrino {

// Whether the caller stays until the program ends.
enum class EsperaProcesso {
  Aguardar,    // wait for the end and collect the exit code
  NaoAguardar  // return at once; the child is reaped in the background, no zombie stays
};

// What a failed start does: most callers branch on the result, a few abort.
enum class FalhaInicio { ComoValor, Excecao };

struct OpcoesProcesso {
  // Working folder of the child; empty keeps ours.
  std::string pastaTrabalho;
  EsperaProcesso espera = EsperaProcesso::Aguardar;
  FalhaInicio falha = FalhaInicio::ComoValor;
  // When set, the child's standard output and error go to this file (created
  // or truncated); otherwise they are ours.
  std::string arquivoSaida;
  // When set, the child's standard input is a pipe that receives this text
  // and is then closed: the private way to hand a program a password, which
  // on the command line every local user could read in /proc. The child then
  // runs in a session of its own, without a controlling terminal, so a tool
  // that asks for a password reads it from that input. Meant for short texts.
  std::optional<std::string> entrada;
};

struct ResultadoProcesso {
  bool iniciado = false;  // the program image was started
  pid_t pid = 0;
  int erro = 0;           // errno of a failed start (ENOENT, EACCES, ...)
  std::string mensagem;   // the system's text for `erro`
  bool terminou = false;  // awaited and ended (normally or by a signal)
  int codigoSaida = -1;   // exit code when it ended normally
  int sinal = 0;          // signal that ended it, 0 when none
};

// Starts `programa` with `argumentos` as its argv[1..] (each one reaches the
// child unchanged; no shell ever sees them). A program name without "/" is
// looked up in PATH.
ResultadoProcesso ExecutarPrograma(const std::string& programa, const std::vector<std::string>& argumentos,
                                   const OpcoesProcesso& opcoes = {});

// Opens a document or folder with the desktop's default program (xdg-open),
// not awaited.
ResultadoProcesso AbrirDocumento(const std::string& documento);

// True when `programa` names a file we may execute: a path with "/" that is
// executable, or a bare name found in PATH.
bool ProgramaExecutavel(const std::string& programa);

// A child that the caller keeps running and ends itself (servers and
// simulators started by tests). The destructor ends the child if it still runs.
class ProcessoFilho {
 public:
  ProcessoFilho() = default;
  ~ProcessoFilho();
  ProcessoFilho(const ProcessoFilho&) = delete;
  ProcessoFilho& operator=(const ProcessoFilho&) = delete;
  ProcessoFilho(ProcessoFilho&& outro) noexcept;
  ProcessoFilho& operator=(ProcessoFilho&& outro) noexcept;

  // Starts the child; raises EZandrino when it cannot start.
  static ProcessoFilho Iniciar(const std::string& programa, const std::vector<std::string>& argumentos,
                               const std::string& pastaTrabalho = {}, const std::string& arquivoSaida = {});

  pid_t Pid() const { return pid_; }
  // True while the child has not ended (reaps it when it has).
  bool Rodando();
  // Sends SIGTERM, waits up to `esperaMs`, then SIGKILL; returns the exit status
  // as waitpid gave it, or -1 when there was no child.
  int Encerrar(int esperaMs = 5000);

 private:
  explicit ProcessoFilho(pid_t pid) : pid_(pid) {}
  pid_t pid_ = 0;
  bool terminou_ = false;
  int status_ = 0;
};

}  // namespace zandrino
