#pragma once
#include "host/http/tabela_rotas.h"

namespace zandrino {

// POST /etiqueta_composicao/imprimir.
void RegistrarRotasEtiqueta(TabelaRotas& rotas);

}  // namespace zandrino
