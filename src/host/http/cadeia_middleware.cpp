#include "host/http/cadeia_middleware.h"

namespace zandrino {

void CadeiaMiddleware::Executar(Requisicao& requisicao, Resposta& resposta,
                                const Manipulador& final) const {
  Passo(0, requisicao, resposta, final);
}

void CadeiaMiddleware::Passo(size_t indice, Requisicao& requisicao, Resposta& resposta,
                             const Manipulador& final) const {
  if (indice == middlewares_.size()) {
    final(requisicao, resposta);
    return;
  }
  middlewares_[indice](requisicao, resposta,
                       [&, indice] { Passo(indice + 1, requisicao, resposta, final); });
}

}  // namespace zandrino
