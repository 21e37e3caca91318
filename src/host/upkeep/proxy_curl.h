#pragma once
#include <string>

namespace zandrino {

// The proxy of the maker's desktop programs, read once per process before
// the first listen; empty texts mean no proxy.
struct ProxyProcesso {
  std::string ProxyUsuario;
  std::string ProxyServidor;
  std::string ProxySenha;  // decoded
  std::string ProxyPorta;
};

ProxyProcesso ProxyAtual();

// Reads the proxy settings (scrambling a plain password back into the file)
// and restores the download tool when it is missing. A password that cannot
// be decoded raises, abandoning the start.
void ConfigurarProxyCurl();

}  // namespace zandrino
