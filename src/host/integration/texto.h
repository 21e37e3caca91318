#pragma once
#include <string>
#include <vector>

namespace zandrino {

// Keeps letters, digits, blanks, the lower-case accented letters of
// "áàãéêíõóúüç", "$" and ",.;:/?!\-()"; "º" becomes ".", "ª" "a" and "&" "E";
// drops everything else (accented capitals included), then collapses blanks
// and trims. Works on UTF-8 text.
std::string LimpaTexto(const std::string& texto);

// True when the text equals one of the list's, ASCII letters compared without case.
bool NaLista(const std::string& texto, const std::vector<std::string>& lista);

// MD5 of the text's bytes as 32 lower-case hexadecimal digits.
std::string HashMD5(const std::string& texto);

// Standard Base64 of the text's bytes, "=" padded, on one line.
std::string Base64(const std::string& texto);

// Decodes Base64 leniently, as MIME readers do: characters outside the
// alphabet (line breaks, blanks) are skipped and decoding stops at "=".
std::string DecodificaBase64(const std::string& texto);

}  // namespace zandrino
