#pragma once
#include "peripherals/cheque/componente_cheque.h"

namespace zandrino {

// chqImpressoraECF: the cheque on the fiscal printer of the coupon
// controller, in turn with the sales at the checkout. Raises EZandrino when
// no fiscal printer is configured, and the printer's own errors.
void ImprimirChequeNaImpressoraFiscal(const ImpressaoCheque& cheque);

}  // namespace zandrino
