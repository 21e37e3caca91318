#pragma once
#include "host/http/tabela_rotas.h"

namespace zandrino {

// The /cupom routes: connect the fiscal printer, the two-step coupon sale,
// cancellations, state and counters, readings and Z, cash in and out, the
// fiscal-memory files, and the gerencial and non-fiscal receipts.
void RegistrarRotasCupom(TabelaRotas& rotas);

// At start, before any sale: every sale a killed run left pending is settled
// as what the printer and the card decisions say happened, a sale (its sale
// file and its report to the back office) or a cancellation. Runs at the
// checkout; the TEF controller must exist already (it settles the cards).
void RecuperarVendasInterrompidas();

}  // namespace zandrino
