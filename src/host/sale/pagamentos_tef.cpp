#include "host/sale/pagamentos_tef.h"

#include <mutex>

namespace zandrino {
namespace {

std::mutex guarda;
FontePagamentosTEF& Fonte() {
  static FontePagamentosTEF fonte;
  return fonte;
}

}  // namespace

void DefinirPagamentosTEFDoProcesso(FontePagamentosTEF fonte) {
  std::lock_guard lock(guarda);
  Fonte() = std::move(fonte);
}

std::shared_ptr<IPagamentosTEF> PagamentosTEFDoProcesso() {
  FontePagamentosTEF fonte;
  {
    std::lock_guard lock(guarda);
    fonte = Fonte();
  }
  return fonte ? fonte() : nullptr;
}

}  // namespace zandrino
