#include "platform/nfe/assinatura_xml.h"

#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/keysmngr.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include <mutex>

#include "platform/base/erro.h"
#include "platform/nfe/xml_seguro.h"

namespace zandrino::nfe {

namespace {

// xmlsec and its OpenSSL engine are set up once for the process and never
// torn down: request threads may sign until the very end.
void IniciarXmlsec() {
  static std::once_flag uma;
  std::call_once(uma, [] {
    xmlSecErrorsDefaultCallbackEnableOutput(0);
    if (xmlSecInit() < 0 || xmlSecCryptoAppInit(nullptr) < 0 || xmlSecCryptoInit() < 0)
      throw EZandrino("Falha ao iniciar a biblioteca de assinatura XML");
  });
}

const xmlChar* X(const char* texto) { return reinterpret_cast<const xmlChar*>(texto); }

// Every attribute "Id" of the document becomes an ID, so "#NFe..." resolves.
void RegistrarIds(xmlNode* no) {
  for (; no; no = no->next) {
    if (no->type != XML_ELEMENT_NODE) continue;
    if (xmlAttr* atributo = xmlHasProp(no, X("Id"))) {
      xmlChar* valor = xmlNodeListGetString(no->doc, atributo->children, 1);
      if (valor && !xmlGetID(no->doc, valor)) xmlAddID(nullptr, no->doc, valor, atributo);
      xmlFree(valor);
    }
    RegistrarIds(no->children);
  }
}

xmlNode* ElementoComId(xmlNode* no, const std::string& id) {
  for (; no; no = no->next) {
    if (no->type != XML_ELEMENT_NODE) continue;
    if (Atributo(no, "Id") == id) return no;
    if (xmlNode* achado = ElementoComId(no->children, id)) return achado;
  }
  return nullptr;
}

// xmlsec lays its template out with line breaks; SEFAZ refuses whitespace
// between tags (and a re-read without blanks would change what was signed),
// so the template is made compact before signing.
void RemoverBrancos(xmlNode* no) {
  for (xmlNode* filho = no->children; filho;) {
    xmlNode* proximo = filho->next;
    if (filho->type == XML_TEXT_NODE && xmlIsBlankNode(filho)) {
      xmlUnlinkNode(filho);
      xmlFreeNode(filho);
    } else if (filho->type == XML_ELEMENT_NODE) {
      RemoverBrancos(filho);
    }
    filho = proximo;
  }
}

// Line breaks inside base64 values that the signature does not cover.
void CompactarBase64(xmlNode* assinatura, const char* nome) {
  xmlNode* no = ProcurarElemento(assinatura, nome);
  if (!no) return;
  xmlChar* conteudo = xmlNodeGetContent(no);
  std::string texto;
  for (const xmlChar* c = conteudo; c && *c; ++c)
    if (*c != '\n' && *c != '\r') texto += static_cast<char>(*c);
  xmlFree(conteudo);
  xmlNodeSetContent(no, X(texto.c_str()));
}

struct Contexto {
  xmlSecDSigCtxPtr ctx = nullptr;
  xmlSecKeysMngrPtr gerente = nullptr;
  ~Contexto() {
    if (ctx) xmlSecDSigCtxDestroy(ctx);
    if (gerente) xmlSecKeysMngrDestroy(gerente);
  }
};

}  // namespace

void AssinarElemento(xmlDoc* documento, const std::string& id, const CertificadoA1& certificado) {
  IniciarXmlsec();
  xmlNode* alvo = ElementoComId(xmlDocGetRootElement(documento), id);
  if (!alvo || !alvo->parent || alvo->parent->type != XML_ELEMENT_NODE)
    throw EZandrino("Elemento com Id \"" + id + "\" não encontrado para assinar");
  RegistrarIds(xmlDocGetRootElement(documento));
  // A signature left by an earlier signing of the same element goes first.
  for (xmlNode* irmao = alvo->next; irmao; irmao = irmao->next) {
    if (irmao->type == XML_ELEMENT_NODE && xmlStrEqual(irmao->name, X("Signature"))) {
      xmlUnlinkNode(irmao);
      xmlFreeNode(irmao);
      break;
    }
  }
  xmlNode* assinatura =
      xmlSecTmplSignatureCreate(documento, xmlSecTransformInclC14NId, xmlSecTransformRsaSha1Id, nullptr);
  if (!assinatura) throw EZandrino("Falha ao montar a assinatura");
  xmlAddChild(alvo->parent, assinatura);
  const std::string uri = "#" + id;
  xmlNode* referencia =
      xmlSecTmplSignatureAddReference(assinatura, xmlSecTransformSha1Id, nullptr, X(uri.c_str()), nullptr);
  if (!referencia || !xmlSecTmplReferenceAddTransform(referencia, xmlSecTransformEnvelopedId) ||
      !xmlSecTmplReferenceAddTransform(referencia, xmlSecTransformInclC14NId))
    throw EZandrino("Falha ao montar a referência da assinatura");
  xmlNode* infoChave = xmlSecTmplSignatureEnsureKeyInfo(assinatura, nullptr);
  xmlNode* dadosX509 = infoChave ? xmlSecTmplKeyInfoAddX509Data(infoChave) : nullptr;
  if (!dadosX509 || !xmlSecTmplX509DataAddCertificate(dadosX509))
    throw EZandrino("Falha ao montar KeyInfo da assinatura");

  Contexto contexto;
  contexto.ctx = xmlSecDSigCtxCreate(nullptr);
  if (!contexto.ctx) throw EZandrino("Falha ao criar o contexto de assinatura");
  xmlSecKeyPtr chave = xmlSecCryptoAppKeyLoadMemory(
      reinterpret_cast<const xmlSecByte*>(certificado.chavePem.data()),
      static_cast<xmlSecSize>(certificado.chavePem.size()), xmlSecKeyDataFormatPem, nullptr, nullptr, nullptr);
  if (!chave) throw EZandrino("Chave privada do certificado não pôde ser lida");
  if (xmlSecCryptoAppKeyCertLoadMemory(chave, reinterpret_cast<const xmlSecByte*>(certificado.certificadoPem.data()),
                                       static_cast<xmlSecSize>(certificado.certificadoPem.size()),
                                       xmlSecKeyDataFormatPem) < 0) {
    xmlSecKeyDestroy(chave);
    throw EZandrino("Certificado não pôde ser lido para a assinatura");
  }
  contexto.ctx->signKey = chave;  // owned by the context from here on
  RemoverBrancos(assinatura);
  if (xmlSecDSigCtxSign(contexto.ctx, assinatura) < 0) throw EZandrino("Falha ao assinar o XML");
  CompactarBase64(assinatura, "SignatureValue");
  CompactarBase64(assinatura, "X509Certificate");
}

void VerificarAssinatura(xmlDoc* documento, const std::string& id) {
  IniciarXmlsec();
  xmlNode* raiz = xmlDocGetRootElement(documento);
  xmlNode* alvo = ElementoComId(raiz, id);
  if (!alvo) throw EZandrino("Elemento com Id \"" + id + "\" não encontrado");
  xmlNode* assinatura = nullptr;
  for (xmlNode* irmao = alvo->parent ? alvo->parent->children : nullptr; irmao; irmao = irmao->next) {
    if (irmao->type == XML_ELEMENT_NODE && xmlStrEqual(irmao->name, xmlSecNodeSignature) && irmao->ns &&
        xmlStrEqual(irmao->ns->href, xmlSecDSigNs))
      assinatura = irmao;
  }
  if (!assinatura) throw EZandrino("Assinatura não encontrada");
  // Only a reference to this very element counts (no signature wrapping).
  xmlNode* referencia = ProcurarElemento(assinatura, "Reference");
  if (!referencia || Atributo(referencia, "URI") != "#" + id)
    throw EZandrino("Assinatura não referencia o elemento " + id);
  RegistrarIds(raiz);
  Contexto contexto;
  contexto.gerente = xmlSecKeysMngrCreate();
  if (!contexto.gerente || xmlSecCryptoAppDefaultKeysMngrInit(contexto.gerente) < 0)
    throw EZandrino("Falha ao criar o gerente de chaves");
  contexto.ctx = xmlSecDSigCtxCreate(contexto.gerente);
  if (!contexto.ctx) throw EZandrino("Falha ao criar o contexto de verificação");
  // The key is the certificate in KeyInfo; whether its issuer is trusted is
  // the caller's question (the ICP-Brasil chain is not here).
  contexto.ctx->keyInfoReadCtx.flags |= XMLSEC_KEYINFO_FLAGS_X509DATA_DONT_VERIFY_CERTS;
  contexto.ctx->enabledReferenceUris = xmlSecTransformUriTypeSameDocument;
  if (xmlSecDSigCtxVerify(contexto.ctx, assinatura) < 0) throw EZandrino("Assinatura não pôde ser verificada");
  if (contexto.ctx->status != xmlSecDSigStatusSucceeded) throw EZandrino("Assinatura inválida");
}

std::string ValorDigest(xmlDoc* documento) {
  return TextoElemento(xmlDocGetRootElement(documento), "DigestValue");
}

}  // namespace zandrino::nfe
