#pragma once
#include "host/http/tabela_rotas.h"

namespace zandrino {

// POST /serasa/consultaboavistaacp, consultaboavista, consultasitenet,
// consultaconnect and consultadossietotal.
void RegistrarRotasNavegador(TabelaRotas& rotas);

}  // namespace zandrino
