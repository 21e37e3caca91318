#include "peripherals/labels/rotas_etiqueta.h"

#include "peripherals/labels/controller_etiqueta.h"

namespace zandrino {
namespace {

// Success is an empty 200; any failure is 400 with its message, without an
// entry in the error log (the print log has the story).
void Imprimir(Requisicao& requisicao, Resposta& resposta) {
  try {
    TControleEtiquetaComposicao pedido;
    DeJson(requisicao.corpo, pedido);
    TControllerEtiqueta controlador(requisicao.Parametro("REIMPRESSAO"), &pedido);
    controlador.Imprimir();
    resposta.Enviar("", 200);
  } catch (const std::exception& erro) {
    resposta.Enviar(erro.what(), 400);
  }
}

}  // namespace

void RegistrarRotasEtiqueta(TabelaRotas& rotas) {
  rotas.Registrar("POST", "etiqueta_composicao", "imprimir", Imprimir,
                  DescricaoRota("Imprime etiquetas de composição de tecidos")
                      .Detalhe("Os valores chegam à impressora só como dados de campo; a porta é escrita "
                               "diretamente e uma falha de escrita responde 400.")
                      .Parametro("REIMPRESSAO", Exigencia::Opcional, "S: reimpressão")
                      .CorpoJson(EsquemaJson<TControleEtiquetaComposicao>(Sentido::Entrada), "As etiquetas")
                      .Texto(200, "Impressas (sem corpo)", "")
                      .FalhaTexto()
                      .Exemplo(400, "The input value is not a valid Object"));
  // A batch of labels.
  rotas.DefinirLimiteCorpo("POST", "etiqueta_composicao", "imprimir", 2 << 20);
}

}  // namespace zandrino
