#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zandrino {

// One outgoing HTTP call.
struct PedidoHttp {
  std::string metodo = "GET";  // GET, POST, PUT, DELETE (any other token is sent as given)
  // Full address, sent as given: nothing is encoded or decoded, so "?", "&", "=" and "%"
  // reach the peer exactly as the caller wrote them. The only exception are the bytes that
  // cannot travel inside a request line at all (blank, control characters) and "#", which
  // would end the address as a fragment: those go as %XX so the call is still made.
  std::string url;
  std::vector<std::pair<std::string, std::string>> cabecalhos;
  std::string corpo;           // sent when not empty
  std::string usuarioBasic;    // HTTP Basic credentials when usuarioBasic is not empty
  std::string senhaBasic;
  long timeoutMs = 30000;      // whole call, connection included; 0 or less keeps 30000

  // Proxy: none by default, also when the environment names one (http_proxy...).
  bool proxyDoAmbiente = false;  // true: honour http_proxy/https_proxy/no_proxy
  std::string proxy;             // explicit proxy ("host:port" or "http://host:port")
  std::string proxyUsuario;
  std::string proxySenha;

  // HTTPS peers are checked against the system's CA store; false only for peers the
  // caller trusts by other means (a local service with a self-signed certificate).
  bool verificarCertificado = true;
  // PEM file of certificates trusted in addition to the system's CA folder (a back office
  // with its own certificate); empty for the system store only.
  std::string arquivoCA;
};

// Its outcome. status 0 means no answer arrived (erro then says why).
struct RespostaHttp {
  long status = 0;
  std::string corpo;
  std::string erro;
  std::vector<std::pair<std::string, std::string>> cabecalhos;  // answer headers, in order
};

// Outgoing HTTP(S). Never raises: failures come back as status 0.
class IClienteHttp {
 public:
  virtual ~IClienteHttp() = default;
  // Performs one call and waits for its answer or its time-out.
  virtual RespostaHttp Executar(const PedidoHttp& pedido) = 0;
};

// The libcurl client. One instance per thread; instances on different threads run
// their calls independently.
std::unique_ptr<IClienteHttp> CriarClienteHttp();

// The address with the bytes that no request line may carry written as %XX (see
// PedidoHttp::url); everything else is kept byte for byte.
std::string EnderecoTransmissivel(const std::string& url);

}  // namespace zandrino
