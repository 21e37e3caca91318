#pragma once
#include <string>

#include "platform/http_client/cliente_http.h"

namespace zandrino {

// The outside services behind the DossieTotal and Connect query windows.
// Every call is bounded by its time-out; a service that is down, slow or
// answers an error status raises EZandrino with a message naming the
// service and the reason.

// DossieTotal's product 111 (CNPJ Total) as XML from `endereco` +
// "/WebServices/ws.php"; 90 s by default, as the service is slow.
std::string ConsultarDossieTotal(IClienteHttp& cliente, const std::string& endereco, const std::string& credencial,
                                 const std::string& cnpj, bool teste, long timeoutMs = 90000);

// Query types of Serasa Connect.
enum class TipoConnect { Relato, CrednetPefin, CrednetLight, Concentre };

struct PedidoConnect {
  std::string url, login, password, idClient, apiKey;
  TipoConnect tipo = TipoConnect::Relato;
  std::string documento;  // punctuation allowed; only digits are sent
  long timeoutMs = 60000;
};

// The multipart form of a query: login, password, idclient, consulta,
// apikey, tipodocumento (F below 14 digits, else J), documento (digits),
// agregados P8FP, estatica N, tiporesposta H, in this order.
std::string CorpoConnect(const PedidoConnect& pedido, const std::string& fronteira);

// Posts the query as a multipart form and returns the answer's HTML.
std::string ConsultarConnect(IClienteHttp& cliente, const PedidoConnect& pedido);

// The HTML of Connect's JSON answer (member "respostaHtml"), with the HTML
// entities of the Portuguese accented letters turned into the letters.
// Raises "Erro na função montaDadosHTML.\r\n" + the reason.
std::string MontaDadosHTML(const std::string& respostaJson);

}  // namespace zandrino
