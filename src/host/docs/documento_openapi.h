#pragma once
#include <string>
#include <vector>

#include "host/docs/descricao_rota.h"

namespace zandrino {

// One route as the route table lists it.
struct RotaDocumentada {
  std::string verbo;    // "GET"
  std::string caminho;  // "/cupom/estado"
  const DescricaoRota* descricao = nullptr;  // null: registered without one
};

// The OpenAPI 3.1 document of the routes: every route under its path with
// its parameters, body, answers (plus the 401/429 of the login every route
// goes through) and, as "x-exemplo", the example exchange the tests replay.
// Raises EZandrino naming the first route without a description.
JsonSaida DocumentoOpenAPI(const std::vector<RotaDocumentada>& rotas);

}  // namespace zandrino
