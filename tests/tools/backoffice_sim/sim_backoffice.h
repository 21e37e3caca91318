#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

#include <nlohmann/json.hpp>

namespace zandrino::teste {

// A self-signed certificate for 127.0.0.1 made with the openssl tool in `pasta`:
// `certificado` and `chave` are PEM files. Raises std::runtime_error on failure.
struct CertificadoLoopback {
  std::string certificado;
  std::string chave;
};
CertificadoLoopback GerarCertificadoLoopback(const std::string& pasta);

// A loopback port nobody listens on: bound, read, closed.
int PortaFechada();

// Runs the backoffice-sim program on a free loopback port for one test (or fixture)
// and talks to its control paths. With "--tls-cert"/"--tls-key" among the extra
// arguments it serves HTTPS and Url() says so. Stops it (SIGTERM) and removes its folder when
// destroyed. Raises std::runtime_error when the program cannot be started.
class SimBackoffice {
 public:
  explicit SimBackoffice(const std::vector<std::string>& argumentosExtras = {});
  ~SimBackoffice();
  SimBackoffice(const SimBackoffice&) = delete;
  SimBackoffice& operator=(const SimBackoffice&) = delete;

  int Porta() const { return porta_; }
  // "127.0.0.1:<port>", the form the web-API server setting takes.
  std::string Endereco() const;
  // "http://127.0.0.1:<port>" (or https) followed by `caminho`.
  std::string Url(const std::string& caminho) const;
  // Folder of this run (port file; put a --record file here too).
  const std::string& Pasta() const { return pasta_; }

  // Recorded web-API calls whose path starts with `prefixo`, oldest first.
  nlohmann::json Chamadas(const std::string& prefixo = "") const;
  void LimparChamadas();
  // Adds one scripted rule ({"method","path","status","body","delay_ms","silent","times"}).
  void Roteirizar(const nlohmann::json& regra);
  // Drops every rule and releases the calls held by silent ones.
  void LimparRoteiro();

  // Sends SIGTERM and waits; the program's exit status (or -1 when it had to be killed).
  int Parar();

 private:
  std::string pasta_;
  pid_t pid_ = -1;
  int porta_ = 0;
  bool tls_ = false;
};

}  // namespace zandrino::teste
