#pragma once
#include <string>

namespace zandrino {

// Settings of the report printing: RELATORIOS/<report> names the printer;
// ADOBE_READER holds the optional reader program and the two switches.
inline constexpr const char* kSecaoRelatorios = "RELATORIOS";
inline constexpr const char* kSecaoLeitorPDF = "ADOBE_READER";

// The printer configured for a report; empty when it has none.
std::string ImpressoraRelatorio(const std::string& relatorio);

// The PDF bytes of a request body: percent escapes decoded ("+" stays a Base64
// character), then strict Base64 (line breaks and blanks allowed). Raises
// EZandrino when the text is not Base64 or the bytes are not a whole PDF.
std::string PdfDoCorpo(const std::string& corpo);

// What a print request ended with, as the route answers it.
enum class DesfechoImpressao {
  SemImpressora,     // the report has no printer: empty 200, nothing written
  ConferenciaLigada, // printed, the printer check switch on: empty 200
  LeitorMantido,     // printed, keep-reader switch and report "NFCE": "true"
  Impresso,          // printed: "true"
};

struct ResultadoImpressaoRelatorio {
  DesfechoImpressao desfecho = DesfechoImpressao::SemImpressora;
  std::string copia;  // the temporary copy this request used (already removed)
};

// Prints one report's PDF (already decoded) on the report's printer. The
// copy is a new file in the program's PDF folder, unique to this request,
// kept only while the job needs it: it is removed once CUPS has the job or
// the reader has ended, and after a failure too. Copies a killed run left
// behind are bounded (16 files, 32 MB with the new one), the oldest removed first.
// Without a reader program the PDF goes as a CUPS job to that printer (the
// default printer is never changed); when ADOBE_READER/path names an
// executable, it is started with the arguments "/t", the copy and the
// printer, and awaited for at most 60 s. Raises EZandrino on any failure.
ResultadoImpressaoRelatorio ImprimirRelatorioPDF(const std::string& relatorio, const std::string& pdf);

}  // namespace zandrino
