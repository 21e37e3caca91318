#pragma once
#include "host/http/tabela_rotas.h"

namespace zandrino {

// GET /balanca/chamapeso.
void RegistrarRotasBalanca(TabelaRotas& rotas);

}  // namespace zandrino
