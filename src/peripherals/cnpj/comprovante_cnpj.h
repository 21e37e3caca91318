#pragma once
#include <string>

#include "peripherals/cnpj/modelo_cnpj.h"

namespace zandrino {

// Reads the Receita's CNPJ registration card (its page's HTML, UTF-8). Each
// label is the text between two tags that is the label itself or, failing
// that, ends with it as a word ("NOME EMPRESARIAL" for "EMPRESARIAL"); so
// "NÚMERO" is the address number and not "NÚMERO DE INSCRIÇÃO", and the
// order of the card's boxes does not matter. The value is the text of the
// first <b>...</b> after the label, trimmed. A label that is not found
// leaves its field empty. FIE is not on the card and stays empty.
TReceitaFederal LerComprovanteCNPJ(const std::string& html);

// True when the page is a registration card (it holds the card's labels).
bool EhComprovanteCNPJ(const std::string& html);

// "12.345-678" -> "12345678": the CEP without "." and "-".
std::string CepSemPontuacao(const std::string& cep);

}  // namespace zandrino
