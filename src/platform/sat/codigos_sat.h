#pragma once
#include <string>

namespace zandrino {

// The code tables of the SAT requirements (ER SAT 6.1 and 7.3), kept as data
// in codigos_sat.cpp. Every SAT function answers a return code EEEEE = FF NNN:
// FF names the function, NNN 000 is success, 097-099 are common to all.

// Text of a return code (6000 -> "Emitido com sucesso + conteúdo notas");
// "Código de retorno desconhecido" for a code the tables lack.
std::string TextoCodigoRetorno(int codigo);
// Text of a validation code CCCC of the sale or cancellation answers (1465 ->
// "Rejeição: Valor Unitário do item (N) inválido."), "Código de rejeição
// desconhecido" otherwise; 0 is "Sem rejeição".
std::string TextoCodigoRejeicao(int codigo);

}  // namespace zandrino

namespace zandrino {

// Text of the status number a device message derives from a validation code
// (its second to fourth digits: 1465 -> 465); the same rejection table read
// by its last three digits, "Status desconhecido" when none matches.
std::string TextoCodigoStatus(int codigo);

}  // namespace zandrino
