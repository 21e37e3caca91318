#pragma once
// NFC-e QR code, version 2 (NT 2015.002 and its revisions), and infNFeSupl.
#include <libxml/tree.h>

#include <string>

namespace zandrino::nfe {

struct DadosQrCode {
  std::string urlQrCode;  // the federal unit's QR-code address (URL-QRCode)
  std::string urlChave;   // its query-by-key address (URL-ConsultaNFCe)
  std::string idCsc;      // CSC identifier, as configured ("000001")
  std::string csc;        // the CSC itself
};

// The QR-code text of a note. Online form (tpEmis 1):
//   url?p=key|2|tpAmb|IdCSC|SHA1(key|2|tpAmb|IdCSC + CSC)
// Offline form (tpEmis 9): key|2|tpAmb|day of dhEmi|vNF|hex of DigestValue|IdCSC|hash.
// IdCSC goes without leading zeros; the hash is upper-case hexadecimal.
// Raises EZandrino when the CSC or IdCSC is missing.
std::string TextoQrCode(xmlDoc* nfceAssinada, const DadosQrCode& dados);

// Adds (or replaces) infNFeSupl with qrCode and urlChave between infNFe and
// the Signature of a signed NFC-e.
void InserirInfNFeSupl(xmlDoc* nfceAssinada, const DadosQrCode& dados);

}  // namespace zandrino::nfe
