#pragma once
#include <string>
#include <vector>

namespace zandrino {

// Key-by-key access to a plain INI file, as the Windows profile functions
// give it: nothing is cached, every call opens the file, so a value edited
// by hand takes effect at the next read. See LinhasIni for the rules.

// The key's value; `padrao` when the file, the section or the key is
// missing. Raises EZandrino when the file exists but cannot be read.
std::string LerPerfilIni(const std::string& arquivo, const std::string& secao,
                         const std::string& chave, const std::string& padrao);

// Writes one key, creating the file, the section and the key as needed and
// keeping every other line. The file is replaced atomically, and writers of
// this process to the same file take turns, so concurrent writes of
// different keys are all kept. Raises EZandrino when the write fails.
void GravarPerfilIni(const std::string& arquivo, const std::string& secao,
                     const std::string& chave, const std::string& valor);

// Removes one key; nothing happens when it is missing.
void ApagarChavePerfilIni(const std::string& arquivo, const std::string& secao,
                          const std::string& chave);

// Section names of the file in order; empty when the file is missing.
std::vector<std::string> SecoesPerfilIni(const std::string& arquivo);

// Key names of one section in order; empty when missing.
std::vector<std::string> ChavesPerfilIni(const std::string& arquivo, const std::string& secao);

}  // namespace zandrino
