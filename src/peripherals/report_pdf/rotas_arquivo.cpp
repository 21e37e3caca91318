#include "peripherals/report_pdf/rotas_arquivo.h"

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
  rotas.Registrar("POST", "arquivo", "imprimir", Imprimir);
  // A whole report as URL-encoded Base64: reports of 40 MB are printed.
  rotas.DefinirLimiteCorpo("POST", "arquivo", "imprimir", 64 << 20);
  rotas.Registrar("GET", "arquivo", "verificaimprimirautomatico", VerificaImprimirAutomatico);
}

}  // namespace zandrino
