#pragma once
#include <string>
#include <vector>

namespace zandrino {

// The shop's printers, as the CUPS server of this computer (or the one named
// by the CUPS_SERVER environment variable) knows them.

// The default destination for this process's user (LPDEST/PRINTER, then the
// lpoptions default, then the server's default); empty when there is none.
std::string ImpressoraPadrao();

// Makes the installed printer with exactly this name the default for this
// process's user (the lpoptions "Default" line; the system-wide file when
// running as root). Raises EZandrino when no such printer is installed.
void DefinirImpressoraPadrao(const std::string& nome);

// Names of the installed printers and classes, in the server's order.
std::vector<std::string> ListarImpressoras();

// The same, asked on a connection of its own that may take at most
// `limiteMs` to open and as long to answer. Raises EZandrino naming the
// server when it cannot be reached or refuses the query (an empty list is a
// server without printers).
std::vector<std::string> ListarImpressorasComLimite(int limiteMs);

// The CUPS server this process talks to ("/run/cups/cups.sock", "host:port").
std::string ServidorImpressao();

// Prints a file as it is (the server types it); an empty printer name means
// the default printer. Returns the job id; raises EZandrino with the server's
// error text when the job is refused.
int ImprimirArquivo(const std::string& impressora, const std::string& arquivo, const std::string& titulo);

// Sends a text as a raw job: its bytes reach the printer unchanged, as receipt
// printers expect. Same rules as ImprimirArquivo.
int ImprimirTexto(const std::string& impressora, const std::string& texto, const std::string& titulo);

}  // namespace zandrino
