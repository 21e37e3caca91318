#include "host/routes/rotas_painel.h"

#include "host/docs/documento_openapi.h"
#include "host/http/parametros_rota.h"
#include "host/json/mapeador.h"
#include "host/status/painel_estado.h"
#include "platform/base/arquivo_atomico.h"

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
  rotas.RegistrarCaminho(
      "GET", "/",
      [](Requisicao& requisicao, Resposta& resposta) {
        ExecutarProtegido(requisicao, resposta, [&] {
          resposta.Enviar(PaginaPainel(ColetarPainel()));
          resposta.tipoConteudo = "text/html; charset=UTF-8";
          resposta.DefinirCabecalho("Cache-Control", "no-store");
        });
      },
      DescricaoRota("Página de estado do serviço, para o suporte")
          .Detalhe("Versão, endereços e política de rede, cada dispositivo e serviço configurado, os últimos 50 "
                   "documentos com o arquivo salvo e os últimos 50 erros. Lê só o que o serviço já guarda: "
                   "nunca abre um dispositivo nem espera o caixa. Atualiza-se sozinha.")
          .Conteudo(200, "A página", "text/html", JsonSaida{{"type", "string"}, {"pattern", "^<!DOCTYPE html>"}})
          .ExemploSoEsquema(200));
  rotas.RegistrarCaminho(
      "GET", "/painel/documento",
      [](Requisicao& requisicao, Resposta& resposta) {
        ExecutarProtegido(requisicao, resposta, [&] {
          const std::string caminho = CaminhoDocumento(requisicao.Parametro("PASTA"), requisicao.Parametro("ARQUIVO"));
          if (caminho.empty()) {
            resposta.Enviar("Documento não encontrado nas pastas de documentos do serviço", 404);
            return;
          }
          const bool xml = caminho.size() > 4 && caminho.compare(caminho.size() - 4, 4, ".xml") == 0;
          if (xml) {
            resposta.Enviar(LerArquivo(caminho));
            resposta.tipoConteudo = "application/xml; charset=UTF-8";
          } else {
            resposta.EnviarJson(LerArquivo(caminho));
          }
          resposta.DefinirCabecalho("Cache-Control", "no-store");
        });
      },
      DescricaoRota("Um documento salvo que a página de estado lista")
          .Parametro("PASTA", Exigencia::Opcional,
                     "Pasta de documentos, como a página a mostra: cupom (o padrão), cfe, nfe-notas ou nfe-pendentes")
          .Parametro("ARQUIVO", Exigencia::Obrigatorio, "Nome do arquivo (sem pasta), como a página o mostra")
          .Json(200, "O documento salvo (JSON; os XML vão como application/xml)", JsonSaida{{"type", "object"}})
          .Texto(404, "Nome que não é de um arquivo das pastas de documentos do serviço",
                 "Documento não encontrado nas pastas de documentos do serviço")
          .FalhaTexto()
          .Exemplo(404, "Documento não encontrado nas pastas de documentos do serviço", "ARQUIVO=..%2Fzandrino.ini"));
}

}  // namespace zandrino
