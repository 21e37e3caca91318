#pragma once
#include <optional>
#include <string>

namespace zandrino {

// The whole content of a file; nothing when the file does not exist.
// Raises EZandrino when it exists but cannot be read, so that a caller about
// to rewrite it never mistakes an unreadable file for an empty one.
std::optional<std::string> LerArquivoSeExiste(const std::string& caminho);

}  // namespace zandrino
