#include "tef/controller_pos_printer.h"

namespace zandrino {

TControllerPosPrinter::TControllerPosPrinter(std::unique_ptr<IImpressoraPos> impressora)
    : impressora_(std::move(impressora)) {}

void TControllerPosPrinter::Imprimir(const std::string& texto) {
  if (impressora_ && impressora_->Ativo()) impressora_->Imprimir(texto);
}

void TControllerPosPrinter::AdicionarLinhaImpressao(const std::string& ALinha) { Imprimir(ALinha); }
void TControllerPosPrinter::PullarLinha() { Imprimir("</pular_linhas>"); }
void TControllerPosPrinter::CortarImpressao() { Imprimir("</corte>"); }

}  // namespace zandrino
