#pragma once
#include <string>

namespace zandrino {

// The password of a bureau account kept scrambled in the settings file
// (`secao`/SENHA, CONSULTA_SERASA and CONSULTA_BOAVISTA), read at each query
// and trimmed. A password stored in clear (no leading "^") is scrambled and
// written back as "^" and its scrambled text first, so from the first query
// on the file holds it only scrambled; an empty one becomes "^" alone.
// Raises EZandrino when the stored text cannot be unscrambled or written back.
std::string LerSenhaBureau(const std::string& secao);

}  // namespace zandrino
