#pragma once
#include "host/http/tabela_rotas.h"

namespace zandrino {

// POST /cliente/consultacnpj.
void RegistrarRotasCNPJ(TabelaRotas& rotas);

}  // namespace zandrino
