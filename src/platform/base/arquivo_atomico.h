#pragma once
#include <string>

namespace zandrino {

// Replaces the file's whole content atomically: a reader sees either the old
// or the new file, never half of one, and a crash leaves the old one intact
// (temporary file in the same folder, flush, fsync, rename). Raises EZandrino
// with the system's reason when the write fails.
void GravarArquivoAtomico(const std::string& caminho, const std::string& conteudo);

// Appends one line (a "\n" is added) to a text file, creating it when missing.
// Concurrent appends from several threads never lose or interleave a line.
void AnexarLinha(const std::string& caminho, const std::string& linha);

// Reads a whole file; empty when it cannot be read.
std::string LerArquivo(const std::string& caminho);

// Creates the folder and its parents when missing. Raises EZandrino on failure.
void CriarPasta(const std::string& caminho);

}  // namespace zandrino
