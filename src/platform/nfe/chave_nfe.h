#pragma once
// The access key of a note (44 digits: cUF, year and month of dhEmi, issuer
// CNPJ or CPF, mod, serie, nNF, tpEmis, cNF and the check digit cDV; Manual
// de Orientação do Contribuinte, 5.4). The key names the files a note leaves
// behind, so it is only taken from an Id that agrees with the note.
#include <libxml/tree.h>

#include <string>
#include <string_view>

namespace zandrino::nfe {

// Check digit of the first 43 digits of a key: modulo 11 with weights 2 to 9
// from the right; a remainder of 0 or 1 gives 0.
int DigitoChave(std::string_view chave43);

// True for exactly 44 decimal digits.
bool ChaveBemFormada(std::string_view chave);

// The 44-digit key of an infNFe whose Id is "NFe" followed by 44 digits that
// agree with the note's own fields and check digit. Raises EZandrino naming
// the first field that disagrees.
std::string ChaveVerificada(xmlNode* infNFe);

}  // namespace zandrino::nfe
