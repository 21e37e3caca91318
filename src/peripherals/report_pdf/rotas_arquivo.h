#pragma once
#include "host/http/tabela_rotas.h"

namespace zandrino {

// POST /arquivo/imprimir and GET /arquivo/verificaimprimirautomatico.
void RegistrarRotasArquivo(TabelaRotas& rotas);

}  // namespace zandrino
