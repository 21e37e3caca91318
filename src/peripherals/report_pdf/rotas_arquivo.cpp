#include "peripherals/report_pdf/rotas_arquivo.h"

#include "host/docs/descricao_rota.h"
#include "host/http/parametros_rota.h"
#include "peripherals/report_pdf/impressao_relatorio.h"

namespace zandrino {
namespace {

// A missing RELATORIO is 400 with the check's message; any later failure
// (body not Base64 or not a PDF, a refused job) is logged and answered "false".
void Imprimir(Requisicao& requisicao, Resposta& resposta) {
  const std::string faltando = ParametrosFaltando(requisicao, {"RELATORIO"});
  if (!faltando.empty()) {
    resposta.Enviar(faltando, 400);
    return;
  }
  ExecutarProtegido(
      requisicao, resposta,
      [&] {
        const std::string relatorio = requisicao.Parametro("RELATORIO");
        const auto resultado = ImprimirRelatorioPDF(relatorio, PdfDoCorpo(requisicao.corpo));
        switch (resultado.desfecho) {
          case DesfechoImpressao::SemImpressora:
          case DesfechoImpressao::ConferenciaLigada:
            resposta.Enviar("", 200);
            break;
          case DesfechoImpressao::LeitorMantido:
          case DesfechoImpressao::Impresso:
            resposta.Enviar("true", 200);
            break;
        }
      },
      "false");
}

void VerificaImprimirAutomatico(Requisicao& requisicao, Resposta& resposta) {
  const std::string faltando = ParametrosFaltando(requisicao, {"RELATORIO"});
  if (!faltando.empty()) {
    resposta.Enviar(faltando, 400);
    return;
  }
  ExecutarProtegido(
      requisicao, resposta,
      [&] {
        if (ImpressoraRelatorio(requisicao.Parametro("RELATORIO")).empty())
          resposta.Enviar("false", 400);
        else
          resposta.Enviar("true", 200);
      },
      "Erro ao verificar impressão automática");
}

}  // namespace

void RegistrarRotasArquivo(TabelaRotas& rotas) {
  rotas.Registrar("POST", "arquivo", "imprimir", Imprimir,
                  DescricaoRota("Imprime um relatório em PDF na impressora CUPS configurada para ele")
                      .Parametro("RELATORIO", Exigencia::Obrigatorio, "Nome do relatório nas configurações")
                      .CorpoTexto("O PDF em Base64")
                      .Texto(200, "Impresso", "true")
                      .Texto(200, "Sem impressora para o relatório, ou conferência ligada: nada impresso", "")
                      .FaltamParametros({"RELATORIO"})
                      .Texto(400, "Corpo que não é PDF em Base64, ou trabalho recusado", "false")
                      .Exemplo(400, TextoFaltamParametros({"RELATORIO"})));
  rotas.Registrar("GET", "arquivo", "verificaimprimirautomatico", VerificaImprimirAutomatico,
                  DescricaoRota("Diz se o relatório tem impressora para imprimir sem perguntar")
                      .Parametro("RELATORIO", Exigencia::Obrigatorio, "Nome do relatório nas configurações")
                      .Texto(200, "Tem impressora", "true")
                      .Texto(400, "Não tem", "false")
                      .FaltamParametros({"RELATORIO"})
                      .Texto(400, "Falha", "Erro ao verificar impressão automática")
                      .Exemplo(400, "false", "RELATORIO=VENDAS"));
  // A whole report as URL-encoded Base64: reports of 40 MB are printed.
  rotas.DefinirLimiteCorpo("POST", "arquivo", "imprimir", 64 << 20);
}

}  // namespace zandrino
