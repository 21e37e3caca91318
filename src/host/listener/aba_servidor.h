#pragma once
#include <string>

namespace zandrino {

// The server settings as the window's server tab shows them.
struct DadosServidor {
  std::string porta;           // Servidor/porta, "10004" when missing
  std::string interfaces;      // Servidor/Interfaces, empty (this computer only) when missing
  std::string servidorAPIWeb;  // API_WEB/servidor, "127.0.0.1:10443" when missing
  bool usaHttps = false;       // API_WEB/USA_HTTPS = "S"
};

// Reads the server settings and sets the process's web-API address and scheme.
DadosServidor CarregarServidor();

// Saves the server settings (logging a change of the https switch), makes
// the CFE terminal keys present and loads them again, so the web-API address
// and scheme take effect at once. A new port takes effect after a restart,
// new interfaces at the next start of the listen switch. An interface entry
// that is no IP address is refused, and nothing is saved.
void SalvarServidor(const DadosServidor& dados);

// Whether the start-up should press the listen switch by itself: a fiscal-
// printer model is chosen (any, "Nenhum" included) and the port is not "Procurar".
bool DeveIniciarAutomaticamente();

}  // namespace zandrino
