#pragma once
#include "host/http/tabela_rotas.h"

namespace zandrino {

// /cheque/imprimircheque: POST prints, GET reads the magnetic line.
void RegistrarRotasCheque(TabelaRotas& rotas);

}  // namespace zandrino
