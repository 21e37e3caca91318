#pragma once
#include "host/http/tabela_rotas.h"

namespace zandrino {

// POST /epc/inicia, PUT /epc/para, GET /epc/retorna and DELETE /epc/limpa.
void RegistrarRotasEPC(TabelaRotas& rotas);

}  // namespace zandrino
