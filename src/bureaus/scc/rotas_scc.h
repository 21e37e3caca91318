#pragma once
#include "host/http/tabela_rotas.h"

namespace zandrino {

// POST /serasa/consultascc: the SCC Relato query.
void RegistrarRotasSCC(TabelaRotas& rotas);

}  // namespace zandrino
