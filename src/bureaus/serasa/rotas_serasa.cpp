#include "bureaus/serasa/rotas_serasa.h"

#include "bureaus/serasa/controller_serasa.h"
#include "host/docs/descricao_rota.h"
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

void RegistrarRotasSerasa(TabelaRotas& rotas) {
  rotas.Registrar("POST", "serasa", "orvalde", Orvalde,
                  DescricaoRota("Abre a janela de consulta Serasa e espera o operador fechá-la")
                      .Parametro("CNPJ", Exigencia::Obrigatorio, "CPF ou CNPJ")
                      .Parametro("UF", Exigencia::Obrigatorio, "UF")
                      .Texto(200, "Janela fechada (sem corpo)", "")
                      .FalhaTexto("Parâmetro ausente (\"Item not found\"), sem tela, ou o motivo")
                      .Exemplo(400, "Item not found"));
}

}  // namespace zandrino
