#pragma once
#include <string>

namespace zandrino {

// An HTTP proxy that tunnels connections (CONNECT); empty servidor: none.
struct ProxyTunel {
  std::string servidor;
  std::string porta;
  std::string usuario;
  std::string senha;
};

// Opens a TCP connection to the host and port of `url` (the scheme's port
// when it names none) and closes it at once, sending nothing to the peer:
// whether the peer is reachable from here. Through `proxy` when it names a
// server. Name resolution and the proxy's answer count in `limiteMs`. Empty
// when the connection opened; otherwise why not.
std::string TentarConexao(const std::string& url, const ProxyTunel& proxy, long limiteMs);

}  // namespace zandrino
