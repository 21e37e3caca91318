#pragma once
#include <sys/types.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/process/processos.h"

namespace zandrino::teste {

// An Xvfb screen of our own (the first free display number, chosen by Xvfb
// itself). While it lives, DISPLAY points at it, the browser's GPU is off and
// its sandbox is off when running as root, for this process and the
// programs it starts. Check Iniciada() (its failure names the reason).
class TelaVirtual {
 public:
  TelaVirtual();
  ~TelaVirtual();
  bool Iniciada() const { return iniciada_; }
  const std::string& Erro() const { return erro_; }
  const std::string& Display() const { return display_; }
  // Whether the server is still running, and its messages: for the
  // failure message of a program that could not reach the display.
  std::string Diagnostico() const;

  // The id of the first top-level window whose title matches the regular
  // expression `titulo`, waiting up to `limiteMs`; empty when none appeared.
  std::string AguardarJanela(const std::string& titulo, int limiteMs = 60000) const;
  // The window is named by its title (a regular expression) in the calls
  // below and looked up at each: Qt may replace a window's native window
  // while showing it.
  // Width and height of the window; {0, 0} when unknown.
  std::pair<int, int> Tamanho(const std::string& titulo) const;
  // Gives the window the keyboard focus and presses `tecla` ("Return").
  bool Tecla(const std::string& titulo, const std::string& tecla) const;
  // A left click at (x, y) inside the window.
  bool Clicar(const std::string& titulo, int x, int y) const;
  // The whole screen saved as tests/artefatos/<nome>.xwd (for people: no
  // test reads it).
  void Fotografar(const std::string& nome) const;

 private:
  bool IniciarXvfb(int pedido);
  void Parar();

  pid_t xvfb_ = -1;
  std::string registroXvfb_;  // the server's messages
  std::string display_;
  std::string erro_;
  bool iniciada_ = false;
};

// portal-sim on a free loopback port with the given credentials.
class PortalSim {
 public:
  // `dossie`: the DossieTotal answer file the portal serves ("" for a minimal one).
  PortalSim(const std::string& pasta, const std::string& usuario, const std::string& senha, int atrasoMs = 0,
            const std::string& dossie = "");
  ~PortalSim();
  bool Iniciado() const { return porta_ > 0; }
  int Porta() const { return porta_; }
  std::string Endereco() const { return "http://127.0.0.1:" + std::to_string(porta_); }
  // Every request recorded so far.
  nlohmann::json Chamadas() const;
  // The first recorded request with this method and path, or null.
  nlohmann::json Chamada(const std::string& metodo, const std::string& caminho) const;
  // Waits until the browser fetched the marker image of page `nome`.
  bool AguardarPagina(const std::string& nome, int limiteMs = 60000) const;

 private:
  ProcessoFilho processo_;
  int porta_ = 0;
};

// A program started with its standard input fed by `entrada` (then closed),
// its output kept in `saida`; Aguardar collects the exit status.
class ProgramaTeste {
 public:
  ProgramaTeste(const std::string& programa, const std::vector<std::string>& argumentos, const std::string& entrada,
                const std::string& saida);
  ~ProgramaTeste();
  bool Iniciado() const { return pid_ > 0; }
  // Exit code when the program ended within `limiteMs`, -1 otherwise (and
  // then it is killed).
  int Aguardar(int limiteMs);

 private:
  pid_t pid_ = -1;
};

// While alive, programs started get leak checking off when the tests run
// under AddressSanitizer (ASAN_OPTIONS set): the browser programs load Qt
// WebEngine, whose pieces loaded and unloaded at run time leave blocks that
// LeakSanitizer attributes to no module, so no suppression can name them.
// Only the browser programs are started inside one of these.
class SemVazamentosNavegador {
 public:
  SemVazamentosNavegador();
  ~SemVazamentosNavegador();

 private:
  bool definido_ = false;
  std::string anterior_;
};

// A fresh temporary folder.
std::string PastaTemporaria(const std::string& prefixo);
// Whole text file; empty when missing.
std::string LerArquivoTexto(const std::string& caminho);
// Checks `condicao` every 50 ms for at most `limiteMs`.
bool AguardarCondicao(const std::function<bool()>& condicao, int limiteMs);

}  // namespace zandrino::teste
