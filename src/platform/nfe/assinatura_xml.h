#pragma once
// XMLDSig enveloped signatures as SEFAZ asks for them: RSA-SHA1, inclusive
// C14N, one reference to the signed element's Id, the certificate in KeyInfo,
// no whitespace between tags. Signing canonicalises with libxml2 and signs
// with OpenSSL; verification is xmlsec's.
#include <libxml/tree.h>

#include <string>

#include "platform/nfe/certificado_a1.h"

namespace zandrino::nfe {

// Signs the element whose attribute Id is `id` (infNFe, infEvento): the
// Signature goes into the element's parent, after it. Raises EZandrino.
void AssinarElemento(xmlDoc* documento, const std::string& id, const CertificadoA1& certificado);

// Puts a Signature of the right shape but with placeholder values after the
// element whose Id is `id`, unless one is there already: the schema asks for
// a signature, and a note is validated before it is signed. Signing replaces
// it. Gives the inserted element (none when a signature was there).
xmlNode* InserirAssinaturaProvisoria(xmlDoc* documento, const std::string& id);

// Checks the signature that sits beside the element whose Id is `id`: one
// Signature, with exactly one reference, to that element, transformed only by
// the enveloped-signature and inclusive C14N transforms, whose value matches
// the certificate carried in KeyInfo (its chain is not judged here). Raises
// EZandrino with the reason when the signature is missing or does not hold.
void VerificarAssinatura(xmlDoc* documento, const std::string& id);

// Base64 DigestValue of the signature in the document; empty when unsigned.
std::string ValorDigest(xmlDoc* documento);

}  // namespace zandrino::nfe
