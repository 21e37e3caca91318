#pragma once
#include <string>

namespace zandrino {

// Proxy settings of the maker's desktop programs; empty texts mean no proxy.
struct ProxyConfig {
  std::string usuario, servidor, senha, porta;
};

// Section Proxy of `arquivo` ("quelmar.ini" by default): user, host, port and
// the plain password. A plain password is scrambled back into the file
// first. Raises EZandrino when the scrambled password is not hexadecimal.
ProxyConfig LerProxy(const std::string& arquivo);
ProxyConfig LerProxy();

}  // namespace zandrino
