#pragma once
#include <string>

// CaminhoIni (the main settings file) lives with the program's folder.
#include "host/core/programa.h"

namespace zandrino {

// The maker's shared settings file "quelmar.ini" (section Proxy), kept in the
// program's folder on this system.
std::string CaminhoQuelmarIni();

// Where a settings file name points: relative names ("Paf\paf.ini",
// "CFE.ini") are taken from the program's folder; backslashes are folder
// separators, as in the names the settings carry over from Windows.
std::string CaminhoArquivoIni(const std::string& arquivo);

// One value of a plain INI file, read afresh at every call; `padrao` when the
// file, the section or the key is missing and when the file cannot be read.
std::string LerIni(const std::string& secao, const std::string& chave, const std::string& arquivo,
                   const std::string& padrao);

// Writes one value, creating the file, section and key as needed. Raises
// EZandrino when the file cannot be written, and when the section, key or
// value holds a control character (line breaks, NUL, ESC, ...), which would
// change the file's lines or cut the value.
void GravarIni(const std::string& secao, const std::string& chave, const std::string& valor,
               const std::string& arquivo);

// Grows with every value this process writes through GravarIni, so a cache
// of settings sees the process's own changes at once.
unsigned long long GeracaoGravacoesIni();

// True when the text holds a byte below 0x20 or DEL.
bool TemCaractereControle(const std::string& texto);

}  // namespace zandrino
