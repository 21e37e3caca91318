#pragma once
#include <string>

#include "peripherals/cheque/componente_cheque.h"

namespace zandrino {

// The amount in words, as written on a cheque ("cento e cinquenta reais e
// cinquenta centavos"). Amounts from 0,01 to 999.999.999,99; raises
// EZandrino for any other.
std::string ValorPorExtenso(Dinheiro valor);

// The cheque's fields laid out as text for a standard Brazilian cheque
// (175 x 80 mm) on a common printer at 10 characters an inch and 6 lines an
// inch: amount at the top right, amount in words on the two lines below,
// the payee line left blank, city and date above the signature.
std::string TextoChequeComum(const ImpressaoCheque& cheque);

}  // namespace zandrino
