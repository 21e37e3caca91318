#pragma once
#include <chrono>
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

// What the front door decides from a request's header alone, before any of
// its body is read.
struct DecisaoPortaria {
  bool seguir = true;                    // read the body and run the chain
  Resposta resposta;                     // the answer when it does not
  std::chrono::milliseconds atraso{0};   // the answer waits this long (a failed login)
  bool credenciaisConferidas = false;    // the credentials were checked and accepted
};
// A check of the header; it refuses by setting `seguir` false and the answer.
using Portaria = std::function<void(const Requisicao& cabecalho, DecisaoPortaria& decisao)>;

// Middlewares in the order they were added; the handler runs innermost.
// Front-door checks run first, on the header, in the order they were added.
class CadeiaMiddleware {
 public:
  void Use(Middleware middleware) { middlewares_.push_back(std::move(middleware)); }
  void UsePortaria(Portaria portaria) { portarias_.push_back(std::move(portaria)); }
  void Executar(Requisicao& requisicao, Resposta& resposta, const Manipulador& final) const;
  // The first refusal of the front-door checks; `seguir` when none refuses.
  DecisaoPortaria Portar(const Requisicao& cabecalho) const;
  bool Vazia() const { return middlewares_.empty(); }

 private:
  std::vector<Middleware> middlewares_;
  std::vector<Portaria> portarias_;
};

}  // namespace zandrino
