#pragma once
#include <string>

namespace zandrino {

// DossieTotal's XML answer (product 111, CNPJ Total) as the plain-text
// report the web page shows: payment history, oldest relationship, business
// references, financial pendencies, protests, bankruptcy and lawsuits, CCF
// and other spellings, in this order, lines ended by CRLF. A missing part
// keeps its heading with empty values; each part stands on its own.
std::string RelatorioDossieTotal(const std::string& resposta);

}  // namespace zandrino
