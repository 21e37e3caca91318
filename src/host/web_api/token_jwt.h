#pragma once
#include <chrono>
#include <string>

namespace zandrino {

// Compact JWT (RFC 7519) signed with HMAC-SHA256 whose only claim is "exp", the
// expiry as seconds since the epoch. `chave` is used as raw bytes.
std::string GerarTokenHS256(const std::string& chave, std::chrono::system_clock::time_point expira);

// Base64url without padding (RFC 4648 section 5), the alphabet of JWT segments.
std::string Base64Url(const std::string& bytes);

}  // namespace zandrino
