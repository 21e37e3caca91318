#pragma once
#include <istream>
#include <string>
#include <vector>

namespace zandrino {

// The companion's command line: document, portal user, password, result
// folder, in this order; a missing one is empty. A password given as "-" is
// read from the first line of standard input instead, so it never shows in
// the process list (the form the service itself uses). The option
// "--portal=ADDRESS", anywhere before a "--", replaces the portal's default
// address; after "--" every argument is a position (the service always puts
// its options, then "--", then the positions).
struct ArgumentosCompanheiro {
  std::string documento;
  std::string usuario;
  std::string senha;
  std::string pasta;
  std::string portal;  // empty: the program's default
};

// `argumentos` without the program name.
ArgumentosCompanheiro LerArgumentosCompanheiro(const std::vector<std::string>& argumentos, std::istream& entrada);

}  // namespace zandrino
