#pragma once
#include <string>

namespace zandrino {

// Credentials never reach a log in the clear: the value of an
// "authorization" parameter or header is replaced by its scheme and "***".
std::string MascararSeSegredo(const std::string& nome, const std::string& valor);

// A raw query string with the values of "authorization" keys masked.
std::string MascararConsulta(const std::string& consulta);

}  // namespace zandrino
