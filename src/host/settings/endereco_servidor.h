#pragma once
#include <string>

namespace zandrino {

// True for "host:port" and nothing else: a host name (letters, digits,
// hyphens and dots), an IPv4 address or an IPv6 address in brackets, then
// ":" and a port from 1 to 65535. A path, query, user part or scheme is
// refused, since the web-API address is glued in front of every call's path.
bool EnderecoHostPortaValido(const std::string& endereco);

// The message of a refused web-API address (API_WEB/servidor).
std::string MensagemEnderecoAPIWebInvalido(const std::string& endereco);

}  // namespace zandrino
