#pragma once
#include <string>
#include <vector>

namespace zandrino {

// Which web pages may drive the service from a browser: Servidor/OrigensPermitidas,
// a list of origins ("http://host:port") separated by commas or semicolons; "*"
// allows every origin. Without the key (or with it empty), the web API's own
// origins are allowed:
// http and https on API_WEB/servidor.
struct OrigensPermitidas {
  bool todas = false;
  std::vector<std::string> origens;  // lower case, without a trailing "/"
};

// Reads the list from its text form (the key's value, "*" or a list).
OrigensPermitidas OrigensDeTexto(const std::string& texto);

// The web API's origins for API_WEB/servidor "host:port": http and https, plus
// the form without port when it is the scheme's own (80, 443). None for an
// address that is not host:port.
std::vector<std::string> OrigensDoServidorAPIWeb(const std::string& servidor);

// The list in force, from the main settings file; read again whenever the
// file changed on disk.
OrigensPermitidas LerOrigensPermitidas();

// True when `origem` (the request's Origin header) may use the service. The
// loopback origins http://localhost:P, http://127.0.0.1:P and http://[::1]:P
// (same scheme, same port) count as one: listing any of them allows all three.
bool OrigemPermitida(const OrigensPermitidas& permitidas, const std::string& origem);

}  // namespace zandrino
