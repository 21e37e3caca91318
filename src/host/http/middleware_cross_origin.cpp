#include "host/http/middlewares.h"
#include "host/http/origens_permitidas.h"

namespace zandrino {
namespace {

bool OrigemRecusada(const Requisicao& requisicao) {
  return requisicao.TemCabecalho("Origin") &&
         !OrigemPermitida(LerOrigensPermitidas(), requisicao.Cabecalho("Origin"));
}

void CabecalhosCrossOrigin(Resposta& resposta) {
  resposta.DefinirCabecalho("Access-Control-Allow-Origin", "*");
  resposta.DefinirCabecalho("Access-Control-Allow-Credentials", "true");
  // Browsers never let "*" stand for the Authorization header, so the
  // back office's Basic credentials need it named beside the wildcard.
  resposta.DefinirCabecalho("Access-Control-Allow-Headers", "*, Authorization");
  resposta.DefinirCabecalho("Access-Control-Allow-Methods", "*");
  resposta.DefinirCabecalho("Access-Control-Expose-Headers", "*");
}

}  // namespace

Portaria PortariaCrossOrigin() {
  return [](const Requisicao& cabecalho, DecisaoPortaria& decisao) {
    if (OrigemRecusada(cabecalho)) {
      decisao.seguir = false;
      decisao.resposta.Enviar("Origin not allowed", 403);
      return;
    }
    // A later refusal at the door (401) must still be readable by the page.
    CabecalhosCrossOrigin(decisao.resposta);
  };
}

Middleware MiddlewareCrossOrigin() {
  return [](Requisicao& requisicao, Resposta& resposta, const Proximo& proximo) {
    // A page from an origin that is not allowed gets no cross-origin answer
    // and is refused outright: a browser sends Origin on every request that
    // is not a plain GET, so even a "simple" POST whose answer the page could
    // not read never reaches the routes. Requests without Origin (programs,
    // the back office's server) are not concerned.
    if (OrigemRecusada(requisicao)) {
      resposta.Enviar("Origin not allowed", 403);
      return;
    }
    CabecalhosCrossOrigin(resposta);
    if (requisicao.metodo != "OPTIONS") {
      proximo();
      return;
    }
    // Private Network Access: a back office served from a public origin may
    // still call the shop's local service.
    if (IguaisSemCaixa(requisicao.Cabecalho("Access-Control-Request-Private-Network"), "true"))
      resposta.DefinirCabecalho("Access-Control-Allow-Private-Network", "true");
    resposta.Enviar("", 204);
  };
}

}  // namespace zandrino
