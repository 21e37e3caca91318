#pragma once
#include "host/http/tabela_rotas.h"

namespace zandrino {

// POST /cliente/consultacnpj and GET /receitafederal/consultareceitafederal.
void RegistrarRotasCNPJ(TabelaRotas& rotas);

}  // namespace zandrino
