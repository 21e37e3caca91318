#include "platform/nfe/assinatura_xml.h"

#include <libxml/c14n.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/sha.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/keysmngr.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include <algorithm>
#include <map>
#include <vector>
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

constexpr const char* kC14n = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
constexpr const char* kEnveloped = "http://www.w3.org/2000/09/xmldsig#enveloped-signature";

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

// The first child element of `pai` named `nome` (any name when null).
xmlNode* ElementoFilho(xmlNode* pai, const char* nome) {
  for (xmlNode* no = pai ? pai->children : nullptr; no; no = no->next)
    if (no->type == XML_ELEMENT_NODE && (!nome || xmlStrEqual(no->name, X(nome)))) return no;
  return nullptr;
}

xmlNode* ElementoComId(xmlNode* no, const std::string& id) {
  for (; no; no = no->next) {
    if (no->type != XML_ELEMENT_NODE) continue;
    if (Atributo(no, "Id") == id) return no;
    if (xmlNode* achado = ElementoComId(no->children, id)) return achado;
  }
  return nullptr;
}

// Canonical form (inclusive C14N 1.0, no comments) of the subtree of `raiz`.
// The node set is given by a callback, which keeps this linear in the size
// of the document (a same-document reference through XPath node sets grows
// with its square).
int DentroDe(void* raiz, xmlNodePtr no, xmlNodePtr pai) {
  xmlNode* atual = (no == nullptr || no->type == XML_NAMESPACE_DECL) ? pai : no;
  for (; atual; atual = atual->parent)
    if (atual == raiz) return 1;
  return 0;
}

std::string Canonico(xmlDoc* documento, xmlNode* raiz) {
  xmlOutputBufferPtr saida = xmlAllocOutputBuffer(nullptr);
  int resultado = xmlC14NExecute(documento, DentroDe, raiz, XML_C14N_1_0, nullptr, 0, saida);
  std::string texto;
  if (resultado >= 0)
    texto.assign(reinterpret_cast<const char*>(xmlOutputBufferGetContent(saida)), xmlOutputBufferGetSize(saida));
  xmlOutputBufferClose(saida);
  if (resultado < 0) throw EZandrino("Falha na canonicalização do XML");
  return texto;
}

std::string Base64(const unsigned char* dados, std::size_t tamanho) {
  std::string texto(4 * ((tamanho + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(texto.data()), dados, static_cast<int>(tamanho));
  texto.resize(static_cast<std::size_t>(n));
  return texto;
}

// The certificate's DER in base64, from its PEM (header, footer and line breaks out).
std::string CertificadoBase64(const std::string& pem) {
  std::string texto;
  std::size_t inicio = pem.find("-----BEGIN CERTIFICATE-----");
  std::size_t fim = pem.find("-----END CERTIFICATE-----");
  if (inicio == std::string::npos || fim == std::string::npos) throw EZandrino("Certificado inválido para a assinatura");
  for (std::size_t i = inicio + 27; i < fim; ++i)
    if (pem[i] != '\n' && pem[i] != '\r') texto += pem[i];
  return texto;
}

// The private key of a certificate, read once per process (OpenSSL 3's PEM
// decoders cost more than a signature).
EVP_PKEY* ChavePrivada(const CertificadoA1& certificado) {
  // Never destroyed: request threads may sign while the process ends.
  static auto* guarda = new std::mutex;
  static auto* chaves = new std::map<std::string, EVP_PKEY*>;
  std::lock_guard trava(*guarda);
  EVP_PKEY*& lugar = (*chaves)[certificado.chavePem];
  if (!lugar) {
    BIO* bio = BIO_new_mem_buf(certificado.chavePem.data(), static_cast<int>(certificado.chavePem.size()));
    lugar = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (!lugar) {
      chaves->erase(certificado.chavePem);
      throw EZandrino("Chave privada do certificado não pôde ser lida");
    }
  }
  EVP_PKEY_up_ref(lugar);
  return lugar;
}

std::string AssinarRsaSha1(const CertificadoA1& certificado, const std::string& texto) {
  EVP_PKEY* chave = ChavePrivada(certificado);
  EVP_MD_CTX* contexto = EVP_MD_CTX_new();
  std::string assinatura;
  std::size_t tamanho = 0;
  bool ok = contexto && EVP_DigestSignInit(contexto, nullptr, EVP_sha1(), nullptr, chave) == 1 &&
            EVP_DigestSign(contexto, nullptr, &tamanho, reinterpret_cast<const unsigned char*>(texto.data()),
                           texto.size()) == 1;
  if (ok) {
    assinatura.resize(tamanho);
    ok = EVP_DigestSign(contexto, reinterpret_cast<unsigned char*>(assinatura.data()), &tamanho,
                        reinterpret_cast<const unsigned char*>(texto.data()), texto.size()) == 1;
    assinatura.resize(tamanho);
  }
  EVP_MD_CTX_free(contexto);
  EVP_PKEY_free(chave);
  ERR_clear_error();
  if (!ok) throw EZandrino("Falha ao assinar o XML");
  return Base64(reinterpret_cast<const unsigned char*>(assinatura.data()), assinatura.size());
}

struct Contexto {
  xmlSecDSigCtxPtr ctx = nullptr;
  xmlSecKeysMngrPtr gerente = nullptr;
  ~Contexto() {
    if (ctx) xmlSecDSigCtxDestroy(ctx);
    if (gerente) xmlSecKeysMngrDestroy(gerente);
  }
};

// The Signature element SEFAZ expects, with the given digest, value and
// certificate (base64 texts).
std::string ModeloAssinatura(const std::string& id, const std::string& digest, const std::string& valor,
                             const std::string& certificado) {
  return "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
         "<CanonicalizationMethod Algorithm=\"" + std::string(kC14n) + "\"/>"
         "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/><Reference URI=\"#" +
         EscaparXml(id) + "\"><Transforms><Transform Algorithm=\"" + kEnveloped + "\"/><Transform Algorithm=\"" +
         kC14n + "\"/></Transforms><DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/>"
         "<DigestValue>" + digest + "</DigestValue></Reference></SignedInfo><SignatureValue>" + valor +
         "</SignatureValue><KeyInfo><X509Data><X509Certificate>" + certificado +
         "</X509Certificate></X509Data></KeyInfo></Signature>";
}

xmlNode* AlvoAssinavel(xmlDoc* documento, const std::string& id) {
  xmlNode* alvo = ElementoComId(xmlDocGetRootElement(documento), id);
  if (!alvo || !alvo->parent || alvo->parent->type != XML_ELEMENT_NODE)
    throw EZandrino("Elemento com Id \"" + id + "\" não encontrado para assinar");
  return alvo;
}

// The Signature element that follows `alvo` among its siblings, if any.
xmlNode* AssinaturaSeguinte(xmlNode* alvo) {
  for (xmlNode* irmao = alvo->next; irmao; irmao = irmao->next)
    if (irmao->type == XML_ELEMENT_NODE && xmlStrEqual(irmao->name, X("Signature"))) return irmao;
  return nullptr;
}

void InserirDepois(xmlDoc* documento, xmlNode* alvo, const std::string& assinaturaXml) {
  DocumentoXml modelo = LerXmlSeguro(assinaturaXml);
  xmlNode* assinatura = xmlDocCopyNode(xmlDocGetRootElement(modelo.get()), documento, 1);
  if (!assinatura) throw EZandrino("Falha ao montar a assinatura");
  xmlAddNextSibling(alvo, assinatura);
}

}  // namespace

void AssinarElemento(xmlDoc* documento, const std::string& id, const CertificadoA1& certificado) {
  xmlNode* alvo = AlvoAssinavel(documento, id);
  if (certificado.chavePem.empty()) throw EZandrino("Certificado não configurado");
  // A signature left by an earlier signing of the same element goes first.
  if (xmlNode* antiga = AssinaturaSeguinte(alvo)) {
    xmlUnlinkNode(antiga);
    xmlFreeNode(antiga);
  }
  // Reference: the element itself (the Signature is its sibling, so the
  // enveloped-signature transform removes nothing), inclusive C14N, SHA-1.
  const std::string canonico = Canonico(documento, alvo);
  unsigned char resumo[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(canonico.data()), canonico.size(), resumo);
  InserirDepois(documento, alvo,
                ModeloAssinatura(id, Base64(resumo, sizeof resumo), "", CertificadoBase64(certificado.certificadoPem)));
  xmlNode* assinatura = alvo->next;
  // SignedInfo is canonicalised where it now sits and signed with the key.
  xmlNode* infoAssinada = ProcurarElemento(assinatura, "SignedInfo");
  const std::string valor = AssinarRsaSha1(certificado, Canonico(documento, infoAssinada));
  xmlNodeSetContent(ProcurarElemento(assinatura, "SignatureValue"), X(valor.c_str()));
}

xmlNode* InserirAssinaturaProvisoria(xmlDoc* documento, const std::string& id) {
  xmlNode* alvo = AlvoAssinavel(documento, id);
  if (AssinaturaSeguinte(alvo)) return nullptr;
  // Base64 of 20 zero bytes (a SHA-1 sized digest) and of three zero bytes.
  InserirDepois(documento, alvo, ModeloAssinatura(id, "AAAAAAAAAAAAAAAAAAAAAAAAAAA=", "AAAA", "AAAA"));
  return alvo->next;
}

void VerificarAssinatura(xmlDoc* documento, const std::string& id) {
  IniciarXmlsec();
  xmlNode* raiz = xmlDocGetRootElement(documento);
  xmlNode* alvo = ElementoComId(raiz, id);
  if (!alvo) throw EZandrino("Elemento com Id \"" + id + "\" não encontrado");
  xmlNode* assinatura = nullptr;
  for (xmlNode* irmao = alvo->parent ? alvo->parent->children : nullptr; irmao; irmao = irmao->next) {
    if (irmao->type != XML_ELEMENT_NODE || !xmlStrEqual(irmao->name, xmlSecNodeSignature) || !irmao->ns ||
        !xmlStrEqual(irmao->ns->href, xmlSecDSigNs))
      continue;
    if (assinatura) throw EZandrino("Mais de uma assinatura junto ao elemento " + id);
    assinatura = irmao;
  }
  if (!assinatura) throw EZandrino("Assinatura não encontrada");
  // Exactly one reference, to this very element, transformed only as SEFAZ
  // signs (enveloped signature, inclusive C14N): anything else could make the
  // signature cover something other than the note (signature wrapping,
  // XPath or XSLT filters).
  std::vector<xmlNode*> referencias;
  for (xmlNode* no = ElementoFilho(ElementoFilho(assinatura, "SignedInfo"), nullptr); no; no = no->next)
    if (no->type == XML_ELEMENT_NODE && xmlStrEqual(no->name, X("Reference"))) referencias.push_back(no);
  if (referencias.size() != 1) throw EZandrino("Assinatura deve ter exatamente uma referência (tem " + std::to_string(referencias.size()) + ")");
  xmlNode* referencia = referencias.front();
  if (Atributo(referencia, "URI") != "#" + id) throw EZandrino("Assinatura não referencia o elemento " + id);
  std::vector<std::string> vistas;
  for (xmlNode* no = ElementoFilho(ElementoFilho(referencia, "Transforms"), nullptr); no; no = no->next) {
    if (no->type != XML_ELEMENT_NODE) continue;
    const std::string algoritmo = Atributo(no, "Algorithm");
    if (!xmlStrEqual(no->name, X("Transform")) || (algoritmo != kEnveloped && algoritmo != kC14n) ||
        std::find(vistas.begin(), vistas.end(), algoritmo) != vistas.end() || ElementoFilho(no, nullptr))
      throw EZandrino("Assinatura com transformação não aceita: " + algoritmo);
    vistas.push_back(algoritmo);
  }
  for (xmlNode* no = ElementoFilho(referencia, nullptr); no; no = no->next)
    if (no->type == XML_ELEMENT_NODE && !xmlStrEqual(no->name, X("Transforms")) &&
        !xmlStrEqual(no->name, X("DigestMethod")) && !xmlStrEqual(no->name, X("DigestValue")))
      throw EZandrino("Assinatura com referência inesperada");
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
