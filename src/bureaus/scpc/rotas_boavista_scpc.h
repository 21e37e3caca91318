#pragma once
#include "host/http/tabela_rotas.h"

namespace zandrino {

// GET /boavista/consultaboavistascpc.
void RegistrarRotasBoaVistaSCPC(TabelaRotas& rotas);

}  // namespace zandrino
