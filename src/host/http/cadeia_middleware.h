#pragma once
#include <functional>
#include <vector>

#include "host/core/requisicao.h"
#include "host/http/resposta.h"

namespace zandrino {

using Proximo = std::function<void()>;
// A middleware runs the rest of the chain by calling `proximo` (or answers
// and stops); it sees the answer again after the inner ones returned.
using Middleware = std::function<void(Requisicao&, Resposta&, const Proximo& proximo)>;
using Manipulador = std::function<void(Requisicao&, Resposta&)>;

// Middlewares in the order they were added; the handler runs innermost.
class CadeiaMiddleware {
 public:
  void Use(Middleware middleware) { middlewares_.push_back(std::move(middleware)); }
  void Executar(Requisicao& requisicao, Resposta& resposta, const Manipulador& final) const;
  bool Vazia() const { return middlewares_.empty(); }

 private:
  std::vector<Middleware> middlewares_;
};

}  // namespace zandrino
