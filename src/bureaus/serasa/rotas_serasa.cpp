#include "bureaus/serasa/rotas_serasa.h"

#include "bureaus/serasa/controller_serasa.h"
#include "host/http/parametros_rota.h"

namespace zandrino {
namespace {

// Opens the query window and waits until the operator closes it; nothing of
// the result goes back to the page. Without a screen: 400 at once.
void Orvalde(Requisicao& requisicao, Resposta& resposta) {
  ExecutarProtegido(requisicao, resposta, [&] {
    serasa::TControllerSerasa controller(ParametroObrigatorio(requisicao, "CNPJ"),
                                         ParametroObrigatorio(requisicao, "UF"));
    controller.Orvalde();
  });
}

}  // namespace

void RegistrarRotasSerasa(TabelaRotas& rotas) { rotas.Registrar("POST", "serasa", "orvalde", Orvalde); }

}  // namespace zandrino
