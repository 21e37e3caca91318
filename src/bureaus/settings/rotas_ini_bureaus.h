#pragma once
#include "host/http/tabela_rotas.h"

namespace zandrino {

// GET /serasa/ini and GET /boavista/ini.
void RegistrarRotasIniBureaus(TabelaRotas& rotas);

}  // namespace zandrino
