#pragma once
#include "host/http/tabela_rotas.h"

namespace zandrino {

// The /cfe routes: issue, cancel and delete CF-e, the CF-e settings, the
// device's status and logs.
void RegistrarRotasCFE(TabelaRotas& rotas);

}  // namespace zandrino
