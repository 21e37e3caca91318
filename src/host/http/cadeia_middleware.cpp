#include "host/http/cadeia_middleware.h"

namespace zandrino {
namespace {

// One request's walk down the chain.
struct Percurso {
  const std::vector<Middleware>& middlewares;
  Requisicao& requisicao;
  Resposta& resposta;
  const Manipulador& final;

  void Passo(size_t indice) const {
    if (indice == middlewares.size()) {
      final(requisicao, resposta);
      return;
    }
    // The step's callable holds two words, so std::function keeps it inline:
    // walking the chain allocates nothing.
    middlewares[indice](requisicao, resposta, Proximo([this, indice] { Passo(indice + 1); }));
  }
};

}  // namespace

void CadeiaMiddleware::Executar(Requisicao& requisicao, Resposta& resposta,
                                const Manipulador& final) const {
  Percurso{middlewares_, requisicao, resposta, final}.Passo(0);
}

DecisaoPortaria CadeiaMiddleware::Portar(const Requisicao& cabecalho) const {
  DecisaoPortaria decisao;
  for (const auto& portaria : portarias_) {
    portaria(cabecalho, decisao);
    if (!decisao.seguir) break;
  }
  return decisao;
}

}  // namespace zandrino
