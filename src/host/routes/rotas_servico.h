#pragma once
#include "host/http/tabela_rotas.h"

namespace zandrino {

// GET /conexao/conexao and POST /atualizador/salvaemplogada.
void RegistrarRotasServico(TabelaRotas& rotas);

}  // namespace zandrino
