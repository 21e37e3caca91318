#pragma once
#include <httplib.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/process/processos.h"

namespace zandrino::teste {

// A real Zandrino for end-to-end tests: a temporary program folder with its
// settings file, the back-office simulator on a free loopback port, and the
// real binary started on it with "--service --headless".
class ServicoTeste {
 public:
  ServicoTeste();
  ~ServicoTeste();

  const std::string& Pasta() const { return pasta_; }
  std::string CaminhoIni() const { return pasta_ + "/zandrino.ini"; }
  void GravarIni(const std::string& secao, const std::string& chave, const std::string& valor);

  // The back-office simulator; also the Datadog intake of the service.
  void IniciarSimulador();
  int PortaSimulador() const { return portaSimulador_; }
  httplib::Client ClienteSimulador() const;
  // Recorded calls to the simulator whose path starts with `prefixo` (JSON array text).
  std::string ChamadasSimulador(const std::string& prefixo) const;
  void RoteiroSimulador(const std::string& regraJson) const;

  // Runs this executable instead of build/zandrino (a copy placed where no
  // helper program sits beside it, or the one unpacked from the package).
  void DefinirBinario(const std::string& caminho) { binario_ = caminho; }
  static std::string BinarioPadrao();
  // Runs this back-office simulator instead of the build's (before
  // IniciarSimulador).
  void DefinirSimulador(const std::string& caminho) { binarioSimulador_ = caminho; }
  static std::string SimuladorPadrao();

  // Starts the service; returns false when it did not come to listen within
  // the time limit (its output is then in SaidaServico()).
  bool IniciarServico(const std::vector<std::string>& argumentos = {"--service", "--headless"});
  // Sends SIGTERM and returns the exit status.
  int EncerrarServico();
  bool ServicoRodando();
  int PortaServico() const { return portaServico_; }
  pid_t PidServico() const { return servico_.Pid(); }
  std::string SaidaServico() const;

  // An HTTP client of the service, with the default credentials unless told otherwise.
  httplib::Client Cliente(bool comCredenciais = true) const;

 private:
  std::string pasta_;
  std::string binario_ = BinarioPadrao();
  std::string binarioSimulador_ = SimuladorPadrao();
  ProcessoFilho simulador_;
  ProcessoFilho servico_;
  int portaSimulador_ = 0;
  int portaServico_ = 0;
};

// Whether this run is the desktop run (ZANDRINO_TESTE_JANELA set, see
// zandrino_rodada_desktop in tests/CMakeLists.txt): IniciarServico then
// leaves out "--headless" and starts the service's window on a virtual
// screen, under the locale and time zone the variable names
// ("pt_BR.UTF-8@America/Sao_Paulo").
bool ModoJanela();

// Reads a whole text file; empty when missing.
std::string LerTexto(const std::string& caminho);

// Waits until `condicao` holds, checking every 20 ms, for at most `limiteMs`.
bool Aguardar(const std::function<bool()>& condicao, int limiteMs = 10000);

}  // namespace zandrino::teste
