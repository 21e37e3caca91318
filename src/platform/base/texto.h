#pragma once
#include <optional>
#include <string>
#include <vector>

namespace zandrino {

// The whole text as an integer; `padrao` when it is not one (settings keep
// numbers as text and fall back to a default on anything else).
int InteiroOu(const std::string& texto, int padrao);

// The text's lines, without their line breaks (LF or CR LF); a final line
// without a break counts, a final break adds no empty line.
std::vector<std::string> DividirLinhas(const std::string& texto);

// The text without the blanks, tabs and line breaks at either end (or the
// characters of `brancos`: INI files and TEF fields trim only " \t").
std::string Aparar(const std::string& texto, const char* brancos = " \t\r\n");

// The text with every control character (C0, DEL and, in UTF-8, the C1
// range U+0080..U+009F) turned into one blank, so a value written into a line
// of a file or a device job can neither end that line nor start another.
std::string ControlesEmBranco(const std::string& texto);

}  // namespace zandrino
