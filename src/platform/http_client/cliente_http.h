#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zandrino {

// One outgoing HTTP call.
struct PedidoHttp {
  std::string metodo = "GET";  // GET, POST, PUT, DELETE
  std::string url;             // full address, sent as given (no encoding added)
  std::vector<std::pair<std::string, std::string>> cabecalhos;
  std::string corpo;           // sent when not empty
  std::string usuarioBasic;    // HTTP Basic credentials when usuarioBasic is not empty
  std::string senhaBasic;
  long timeoutMs = 30000;
};

// Its outcome. status 0 means no answer arrived (erro then says why).
struct RespostaHttp {
  long status = 0;
  std::string corpo;
  std::string erro;
};

// Outgoing HTTP(S). Never raises: failures come back as status 0.
class IClienteHttp {
 public:
  virtual ~IClienteHttp() = default;
  // Performs one call and waits for its answer or its time-out.
  virtual RespostaHttp Executar(const PedidoHttp& pedido) = 0;
};

// The libcurl client.
std::unique_ptr<IClienteHttp> CriarClienteHttp();

}  // namespace zandrino
