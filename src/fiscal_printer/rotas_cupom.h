#pragma once
#include "host/http/tabela_rotas.h"

namespace zandrino {

// The /cupom routes: connect the fiscal printer, the two-step coupon sale,
// cancellations, state and counters, readings and Z, cash in and out, the
// fiscal-memory files, and the gerencial and non-fiscal receipts.
void RegistrarRotasCupom(TabelaRotas& rotas);

}  // namespace zandrino
