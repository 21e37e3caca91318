#pragma once
#include <string>

namespace zandrino {

// The entity's attachment folder: base + "Anexos/Entidade_Serasa/" + numero,
// each level created when missing (a level that cannot be created is left
// to the program that writes into it). `numero` must be a plain name (letters,
// digits, "-", "_"): anything else, such as ".." or a "/", is refused with
// EZandrino before a folder is made. Returns the path without a trailing "/".
std::string MontarPastaAnexos(const std::string& base, const std::string& numero);

}  // namespace zandrino
