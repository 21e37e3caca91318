#pragma once
#include "host/http/tabela_rotas.h"

namespace zandrino {

// Every route of the service, registered once per process.
void RegistrarRotas(TabelaRotas& rotas);

}  // namespace zandrino
