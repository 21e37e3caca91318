#pragma once
#include <string>

namespace zandrino {

// Percent-encoding of every byte but the unreserved ones (RFC 3986).
std::string CodificaURL(const std::string& texto);
// Decodes "%XX" and "+" (a blank); a broken escape is kept as it is.
std::string DecodificaURL(const std::string& texto);

}  // namespace zandrino
