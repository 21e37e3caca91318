#pragma once
#include "host/http/tabela_rotas.h"

namespace zandrino {

// GET /openapi.json: the description of every route of `rotas`, built at
// each request from the table itself (register it last or first: it reads
// the table when asked).
void RegistrarRotasPainel(TabelaRotas& rotas);

}  // namespace zandrino
