#pragma once

namespace zandrino {

// Restores the download tool: when "curl" is missing in the program's folder
// and the self-extracting "recupera_curl" is there, runs it with "-p" + the
// archive password (ATUALIZADOR/SENHA_ARQUIVO, "kelduro" when unset) and "-y",
// waiting for it to end. Answers ExecutaProcesso's result, or -1 when there
// was nothing to do. Never raises.
int RecuperarCurl();

}  // namespace zandrino
