#pragma once
#include "host/http/tabela_rotas.h"

namespace zandrino {

// The /tef routes: card sale without fiscal printer, the manager's
// administrative menu, cancellation, reprint and the "is TEF configured" check.
void RegistrarRotasTEF(TabelaRotas& rotas);

}  // namespace zandrino
