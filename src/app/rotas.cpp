#include "app/rotas.h"

#include "bureaus/settings/rotas_ini_bureaus.h"
#include "fiscal_printer/rotas_cupom.h"
#include "host/routes/rotas_servico.h"
#include "nfe/rotas_nfe.h"
#include "tef/rotas_tef.h"

namespace zandrino {

void RegistrarRotas(TabelaRotas& rotas) {
  RegistrarRotasServico(rotas);
  RegistrarRotasIniBureaus(rotas);
  RegistrarRotasCupom(rotas);
  RegistrarRotasTEF(rotas);
  RegistrarRotasNFe(rotas);
}

}  // namespace zandrino
