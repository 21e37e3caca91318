#include "peripherals/cnpj/janela_receita.h"

#include <mutex>

namespace zandrino {
namespace {

std::mutex guarda;
std::shared_ptr<IJanelaReceitaFederal>& Atual() {
  static std::shared_ptr<IJanelaReceitaFederal> janela;
  return janela;
}

}  // namespace

std::shared_ptr<IJanelaReceitaFederal> JanelaReceitaFederal() {
  std::lock_guard trava(guarda);
  return Atual();
}

void DefinirJanelaReceitaFederal(std::shared_ptr<IJanelaReceitaFederal> janela) {
  std::lock_guard trava(guarda);
  Atual() = std::move(janela);
}

}  // namespace zandrino
