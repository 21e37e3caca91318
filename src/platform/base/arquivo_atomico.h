#pragma once
#include <string>

namespace zandrino {

// Who may read a file the service writes. A rewrite keeps the permissions
// the file already has; a file of secrets never keeps more than 0600.
enum class AcessoArquivo {
  Comum,     // created 0644 (less the umask)
  Restrito,  // settings with scrambled passwords, certificates, keys: 0600
};

// When a replaced file must be on the disk.
enum class Sincronia {
  Imediata,  // before the call returns: survives a power loss at once
  Adiada,    // when the system flushes it, or at SincronizarArquivo: for a
             // copy that a synced record can make again, so that the
             // request does not wait for the disk twice
};

// Replaces the file's whole content atomically: a reader sees either the old
// or the new file, never half of one, and a crash leaves the old one intact
// (temporary file in the same folder, flush, fsync, rename, fsync of the
// folder, so the new name survives a power loss too; Sincronia::Adiada
// leaves out both fsyncs). Raises EZandrino with the system's reason when
// the write fails.
void GravarArquivoAtomico(const std::string& caminho, const std::string& conteudo,
                          AcessoArquivo acesso = AcessoArquivo::Comum, Sincronia sincronia = Sincronia::Imediata);

// Makes a file written with Sincronia::Adiada durable: fsync of the file and
// of its folder. A missing file is left as it is. Raises EZandrino on failure.
void SincronizarArquivo(const std::string& caminho);

// Makes a rename, link or removal of an entry of the file's folder durable:
// fsync of the folder that holds `caminho`. Raises EZandrino on failure.
void SincronizarPasta(const std::string& caminho);

// Appends one line (a "\n" is added) to a text file, creating it when missing.
// Concurrent appends from several threads never lose or interleave a line.
void AnexarLinha(const std::string& caminho, const std::string& linha);

// Reads a whole file; empty when it cannot be read.
std::string LerArquivo(const std::string& caminho);

// Creates the folder and its parents when missing. Raises EZandrino on failure.
void CriarPasta(const std::string& caminho);

}  // namespace zandrino
