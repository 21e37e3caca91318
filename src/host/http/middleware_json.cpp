#include "host/http/middlewares.h"

namespace zandrino {

// Handlers read the raw body and turn it into their model themselves, so
// only the answer side of JSON handling is needed here.
Middleware MiddlewareJson(const std::string& charset) {
  return [charset](Requisicao&, Resposta& resposta, const Proximo& proximo) {
    proximo();
    if (resposta.objetoJson) resposta.tipoConteudo = "application/json; charset=" + charset;
  };
}

}  // namespace zandrino
