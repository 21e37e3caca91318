#pragma once
#include <string>

#include "platform/printing/impressoras.h"

namespace zandrino {

// Prints a PDF silently. When `leitor` names an executable (a path, or a name
// found in PATH), it is started, not awaited, with the file as its one
// argument; a failed start shows the matching TextoErroShell text to the
// operator ("Atenção") and answers that code. Otherwise the file goes to the
// default CUPS printer (EZandrino when CUPS refuses it). Answers a value
// above 32 on success, as the shell's execute call did.
int ImprimirPDF(const std::string& arquivo, const std::string& leitor);

// The operator text for a shell start result (0 to 32); empty for success
// values and codes without a text.
std::string TextoErroShell(int codigo);

}  // namespace zandrino
