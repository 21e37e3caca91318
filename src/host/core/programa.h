#pragma once
#include <string>

namespace zandrino {

// Where the program lives: settings, logs, integration folders and helper
// programs are all found under this folder.
void DefinirPrograma(const std::string& pasta, const std::string& nomeExecutavel);

// The program's folder, always with a trailing "/".
std::string PastaPrograma();

// The executable's file name ("zandrino"); settings, user file and log
// folder are named after it.
std::string NomePrograma();

// The main settings file: the program's folder, the program's name, ".ini".
std::string CaminhoIni();

// True when a debugger (or any tracer) is attached to this process.
bool RodandoEmDepurador();

}  // namespace zandrino
