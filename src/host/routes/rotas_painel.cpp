#include "host/routes/rotas_painel.h"

#include "host/docs/documento_openapi.h"
#include "host/http/parametros_rota.h"
#include "host/json/mapeador.h"

namespace zandrino {

void RegistrarRotasPainel(TabelaRotas& rotas) {
  rotas.RegistrarCaminho(
      "GET", "/openapi.json",
      [&rotas](Requisicao& requisicao, Resposta& resposta) {
        ExecutarProtegido(requisicao, resposta,
                          [&] { resposta.EnviarJson(TextoJson(DocumentoOpenAPI(rotas.Documentadas()))); });
      },
      DescricaoRota("Esta descrição das rotas, em OpenAPI 3.1")
          .Detalhe("Montada a cada pedido a partir da tabela de rotas do serviço: cada rota registra sua "
                   "descrição junto do seu tratador. scripts/openapi.sh grava o mesmo documento num arquivo.")
          .Json(200, "O documento OpenAPI", JsonSaida{{"type", "object"}, {"required", {"openapi", "paths"}}})
          .FalhaTexto("Uma rota registrada sem descrição (\"Rota sem descrição: VERBO /caminho\")")
          .ExemploSoEsquema(200));
}

}  // namespace zandrino
