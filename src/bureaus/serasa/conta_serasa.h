#pragma once
#include <string>

namespace zandrino::serasa {

// The integrator account of CONSULTA_SERASA, password in clear.
struct ContaSerasa {
  std::string email;
  std::string senha;
};

// Reads EMAIL and SENHA (trimmed) at each query. A password stored in clear
// (no leading "^") is scrambled and written back as "^" and its scrambled
// text first, so from the first query on the file holds it only scrambled;
// an empty one becomes "^" alone. Raises EZandrino when the stored text
// cannot be unscrambled or written back.
ContaSerasa LerContaSerasa();

}  // namespace zandrino::serasa
