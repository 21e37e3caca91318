#include "bureaus/scc/rotas_scc.h"

#include "bureaus/scc/controller_scc.h"
#include "host/http/parametros_rota.h"

namespace zandrino {
namespace {

// The Relato of the body's CNPJ, answered as the composed text; every
// failure is 400 with its message as plain text.
void ConsultaSCC(Requisicao& requisicao, Resposta& resposta) {
  ExecutarProtegido(requisicao, resposta, [&] {
    const std::string empresa = ParametroObrigatorio(requisicao, "EMPRESA");
    scc::TSCC scc;
    DeJson(requisicao.corpo, scc);
    scc::TControllerSCC controller(scc, empresa);
    resposta.Enviar(controller.OrvaldeSCC(), 200);
  });
}

}  // namespace

void RegistrarRotasSCC(TabelaRotas& rotas) { rotas.Registrar("POST", "serasa", "consultascc", ConsultaSCC); }

}  // namespace zandrino
