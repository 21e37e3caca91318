#pragma once
#include "host/http/tabela_rotas.h"

namespace zandrino {

// GET /ishopp/buscadados, POST /ishopp/geravenda, DELETE /ishopp/exclusaovenda.
void RegistrarRotasIshopp(TabelaRotas& rotas);

}  // namespace zandrino
