#pragma once

namespace zandrino {

// Restores the download tool: when "curl" is missing in the program's folder
// and the self-extracting 7-Zip archive "recupera_curl" is there, runs it in
// that folder with "-y", handing it the archive password
// (ATUALIZADOR/SENHA_ARQUIVO, "kelduro" when unset) on its standard input,
// never on its command line, and waits for it to end. Answers 1 when it ran,
// 0 when it could not start (it is then opened with the desktop's default
// program), -1 when there was nothing to do. Never raises.
int RecuperarCurl();

}  // namespace zandrino
