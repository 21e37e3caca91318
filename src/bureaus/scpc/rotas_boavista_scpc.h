#pragma once
#include "host/http/tabela_rotas.h"

namespace zandrino {

// GET /boavista/consultaboavistascpc and POST /boavista/removeclientespc.
void RegistrarRotasBoaVistaSCPC(TabelaRotas& rotas);

}  // namespace zandrino
