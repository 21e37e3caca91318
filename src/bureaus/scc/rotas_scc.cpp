#include "bureaus/scc/rotas_scc.h"

#include "bureaus/scc/controller_scc.h"
#include "host/docs/descricao_rota.h"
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

void RegistrarRotasSCC(TabelaRotas& rotas) {
  rotas.Registrar("POST", "serasa", "consultascc", ConsultaSCC,
                  DescricaoRota("Relato SCC do CNPJ (Serasa)")
                      .Parametro("EMPRESA", Exigencia::Obrigatorio, "Código da empresa")
                      .CorpoJson(EsquemaJson<scc::TSCC>(Sentido::Entrada), "O CNPJ consultado")
                      .Texto(200, "O relatório composto, como texto")
                      .FalhaTexto("EMPRESA ausente (\"Item not found\") ou o motivo do serviço")
                      .Exemplo(400, "Item not found"));
}

}  // namespace zandrino
