#include "host/sale/caixa.h"

namespace zandrino {

Caixa& Caixa::Processo() {
  static Caixa caixa;
  return caixa;
}

}  // namespace zandrino
