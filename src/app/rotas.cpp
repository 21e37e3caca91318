#include "app/rotas.h"

#include "bureaus/settings/rotas_ini_bureaus.h"
#include "host/routes/rotas_servico.h"

namespace zandrino {

void RegistrarRotas(TabelaRotas& rotas) {
  RegistrarRotasServico(rotas);
  RegistrarRotasIniBureaus(rotas);
}

}  // namespace zandrino
