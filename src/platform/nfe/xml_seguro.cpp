#include "platform/nfe/xml_seguro.h"

#include <libxml/parser.h>

#include "platform/base/erro.h"

namespace zandrino::nfe {

namespace {

xmlNode* ProcurarEntreIrmaos(xmlNode* primeiro, std::string_view nome) {
  for (xmlNode* no = primeiro; no; no = no->next) {
    if (no->type != XML_ELEMENT_NODE) continue;
    if (nome == reinterpret_cast<const char*>(no->name)) return no;
    if (xmlNode* achado = ProcurarEntreIrmaos(no->children, nome)) return achado;
  }
  return nullptr;
}

}  // namespace

DocumentoXml LerXmlSeguro(std::string_view texto, std::size_t limite) {
  if (texto.size() > limite)
    throw EZandrino("XML recusado: maior que o limite de " + std::to_string(limite) + " bytes");
  if (texto.empty()) throw EZandrino("XML recusado: texto vazio");
  // A DOCTYPE is where entity bombs and external entities live; a note never
  // has one, so it is refused before libxml2 sees it.
  if (texto.find("<!DOCTYPE") != std::string_view::npos || texto.find("<!ENTITY") != std::string_view::npos)
    throw EZandrino("XML recusado: declaração DOCTYPE não é aceita");
  xmlParserCtxtPtr contexto = xmlNewParserCtxt();
  if (!contexto) throw EZandrino("XML recusado: sem memória para o analisador");
  const int opcoes = XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING |
                     XML_PARSE_NOCDATA;
  xmlDoc* documento =
      xmlCtxtReadMemory(contexto, texto.data(), static_cast<int>(texto.size()), nullptr, "UTF-8", opcoes);
  std::string motivo;
  if (!documento) {
    xmlErrorPtr erro = xmlCtxtGetLastError(contexto);
    motivo = erro && erro->message ? erro->message : "texto não é XML";
    while (!motivo.empty() && (motivo.back() == '\n' || motivo.back() == ' ')) motivo.pop_back();
    if (erro) motivo += " (linha " + std::to_string(erro->line) + ")";
  }
  xmlFreeParserCtxt(contexto);
  if (!documento) throw EZandrino("XML inválido: " + motivo);
  DocumentoXml resultado(documento);
  if (documento->intSubset || documento->extSubset)
    throw EZandrino("XML recusado: declaração DOCTYPE não é aceita");
  if (!xmlDocGetRootElement(documento)) throw EZandrino("XML inválido: sem elemento raiz");
  return resultado;
}

std::string TextoNo(xmlNode* no) {
  xmlBufferPtr buffer = xmlBufferCreate();
  xmlNodeDump(buffer, no->doc, no, 0, 0);
  std::string texto(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
                    static_cast<std::size_t>(xmlBufferLength(buffer)));
  xmlBufferFree(buffer);
  return texto;
}

std::string TextoDocumento(xmlDoc* documento) { return TextoNo(xmlDocGetRootElement(documento)); }

xmlNode* ProcurarElemento(xmlNode* raiz, std::string_view nome) {
  if (!raiz || raiz->type != XML_ELEMENT_NODE) return nullptr;
  if (nome == reinterpret_cast<const char*>(raiz->name)) return raiz;
  return ProcurarEntreIrmaos(raiz->children, nome);
}

std::string TextoElemento(xmlNode* raiz, std::string_view nome) {
  xmlNode* no = raiz ? ProcurarElemento(raiz, nome) : nullptr;
  if (!no) return {};
  xmlChar* conteudo = xmlNodeGetContent(no);
  std::string texto = conteudo ? reinterpret_cast<const char*>(conteudo) : "";
  xmlFree(conteudo);
  return texto;
}

std::string Atributo(xmlNode* no, const char* nome) {
  xmlChar* valor = xmlGetProp(no, reinterpret_cast<const xmlChar*>(nome));
  std::string texto = valor ? reinterpret_cast<const char*>(valor) : "";
  xmlFree(valor);
  return texto;
}

std::string EscaparXml(std::string_view texto) {
  std::string saida;
  saida.reserve(texto.size());
  for (char c : texto) {
    switch (c) {
      case '&': saida += "&amp;"; break;
      case '<': saida += "&lt;"; break;
      case '>': saida += "&gt;"; break;
      case '"': saida += "&quot;"; break;
      case '\'': saida += "&#39;"; break;
      default: saida += c;
    }
  }
  return saida;
}

}  // namespace zandrino::nfe
