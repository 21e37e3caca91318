#pragma once
#include <atomic>
#include <mutex>
#include <string>

namespace zandrino {

// Process-wide values read by request threads and written by the window,
// the server-tab save and POST /cupom/conectaecf.
class EstadoProcesso {
 public:
  static EstadoProcesso& Instancia();

  // Web-API address as host ":" port, without scheme; empty when unset.
  std::string ServidorAPIWeb() const;
  void DefinirServidorAPIWeb(const std::string& endereco);

  // Scheme of every web-API call: https when true.
  bool UsaHttps() const { return usaHttps_.load(); }
  void DefinirUsaHttps(bool valor) { usaHttps_.store(valor); }

  // The listening port, read once when the middleware chain is installed.
  int PortaServidor() const { return portaServidor_.load(); }
  void DefinirPortaServidor(int porta) { portaServidor_.store(porta); }

 private:
  mutable std::mutex guarda_;
  std::string servidorAPIWeb_;
  std::atomic<bool> usaHttps_{false};
  std::atomic<int> portaServidor_{211};
};

}  // namespace zandrino
