#pragma once
// Parsing of XML that comes from outside (the web page's notes, SEFAZ
// answers): no network, no DTD, no entities, a size limit.
#include <libxml/tree.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace zandrino::nfe {

struct LiberaDocumento {
  void operator()(xmlDoc* documento) const { xmlFreeDoc(documento); }
};
using DocumentoXml = std::unique_ptr<xmlDoc, LiberaDocumento>;

// Largest XML accepted from outside: a note of 990 items is about 1.5 MB.
inline constexpr std::size_t kTamanhoMaximoXml = 4 * 1024 * 1024;

// Parses `texto` with no network access and no DTD. A DOCTYPE or entity
// declaration is refused ("XML recusado: declaração DOCTYPE não é aceita"),
// as is a text above `limite` bytes; whitespace-only text between elements is
// dropped (SEFAZ refuses it). Raises EZandrino with the reason.
DocumentoXml LerXmlSeguro(std::string_view texto, std::size_t limite = kTamanhoMaximoXml);

// The element and its content as text, without XML declaration or added
// whitespace.
std::string TextoNo(xmlNode* no);
// The whole document without the XML declaration.
std::string TextoDocumento(xmlDoc* documento);

// First element named `nome` (local name) in document order below `raiz`
// (`raiz` included); nullptr when none.
xmlNode* ProcurarElemento(xmlNode* raiz, std::string_view nome);
// Text of the first element `nome` below `raiz`; empty when absent.
std::string TextoElemento(xmlNode* raiz, std::string_view nome);
// Value of an attribute of `no`; empty when absent.
std::string Atributo(xmlNode* no, const char* nome);

// `texto` with &, <, > and quotes escaped for an element or attribute.
std::string EscaparXml(std::string_view texto);

}  // namespace zandrino::nfe
