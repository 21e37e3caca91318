#pragma once
#include "host/http/tabela_rotas.h"

namespace zandrino {

// POST /serasa/orvalde: the operator's Serasa integrator query window.
void RegistrarRotasSerasa(TabelaRotas& rotas);

}  // namespace zandrino
