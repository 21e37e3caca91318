// SEFAZ answers and the page's notes as the NF-e library reads them: the safe
// parser, the SOAP body, the fields the routes take, and the signature check.
// Input: the whole text. Nothing may crash; a document that parses must
// serialise to text that parses again, and no parse ever keeps a DTD.
#include <string>

#include "platform/nfe/assinatura_xml.h"
#include "platform/nfe/cliente_soap.h"
#include "platform/nfe/xml_seguro.h"
#include "verificacao.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
  using namespace zandrino;
  using namespace zandrino::nfe;
  const std::string texto(fuzz::ComoTexto(dados, tamanho));
  try {
    DocumentoXml documento = LerXmlSeguro(texto);
    fuzz::Exigir(documento->intSubset == nullptr, "no DTD is ever kept");
    const std::string escrito = TextoDocumento(documento.get());
    DocumentoXml relido = LerXmlSeguro(escrito);
    fuzz::Exigir(TextoDocumento(relido.get()) == escrito, "a parsed document writes the same text twice");
    xmlNode* raiz = xmlDocGetRootElement(documento.get());
    (void)TextoElemento(raiz, "cStat");
    (void)TextoElemento(ProcurarElemento(raiz, "infProt"), "nProt");
    try {
      DocumentoXml conteudo = ConteudoSoap(documento.get());
      (void)TextoDocumento(conteudo.get());
    } catch (const std::exception&) {
    }
    if (xmlNode* inf = ProcurarElemento(raiz, "infNFe")) {
      try {
        VerificarAssinatura(documento.get(), Atributo(inf, "Id"));
      } catch (const std::exception&) {
      }
    }
  } catch (const std::exception&) {
  }
  return 0;
}
