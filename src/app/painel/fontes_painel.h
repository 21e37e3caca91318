#pragma once
// The status page's sources above the host layer, installed once at start.
namespace zandrino {

// Certificates per company, CF-e, NF-e/NFC-e and card documents, SEFAZ per
// company, and the document folders the page may link into.
void InstalarFontesPainel();

}  // namespace zandrino
