#include "app/rotas.h"

#include "host/routes/rotas_servico.h"

namespace zandrino {

void RegistrarRotas(TabelaRotas& rotas) {
  RegistrarRotasServico(rotas);
}

}  // namespace zandrino
