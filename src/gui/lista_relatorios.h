#pragma once
#include <string>
#include <vector>

namespace zandrino {

// The report names of the web API's answer to "retornarelatorios": every "[",
// "]" and double quote removed, the rest split at each ","; pieces are kept
// as they are (blanks included), as the settings keys were saved with them.
std::vector<std::string> ItensRelatorios(const std::string& resposta);

// Asks the web API for the report names (5 s); empty on any failure.
std::vector<std::string> BuscarRelatorios();

}  // namespace zandrino
