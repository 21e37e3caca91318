#pragma once
#include <string>
#include <vector>

namespace zandrino {

// Names of the files of the program folder that start with `prefixo` and
// end with ".ini" ("CFE" gives CFE.ini, CFE1.ini, ...), sorted.
std::vector<std::string> ArquivosIni(const std::string& prefixo);

// The company code of such a name: what lies between the prefix and ".ini".
std::string CodigoDoArquivo(const std::string& nome, const std::string& prefixo);

}  // namespace zandrino
