#include "platform/nfe/qrcode_nfce.h"

#include <openssl/sha.h>

#include <cstdio>

#include "platform/base/erro.h"
#include "platform/nfe/assinatura_xml.h"
#include "platform/nfe/xml_seguro.h"

namespace zandrino::nfe {

namespace {

std::string Hex(const unsigned char* dados, std::size_t tamanho) {
  static const char* digitos = "0123456789ABCDEF";
  std::string texto;
  for (std::size_t i = 0; i < tamanho; ++i) {
    texto += digitos[dados[i] >> 4];
    texto += digitos[dados[i] & 0xF];
  }
  return texto;
}

std::string Sha1Hex(const std::string& texto) {
  unsigned char resumo[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(texto.data()), texto.size(), resumo);
  return Hex(resumo, sizeof resumo);
}

std::string SemZerosEsquerda(std::string texto) {
  std::size_t primeiro = texto.find_first_not_of('0');
  return primeiro == std::string::npos ? "0" : texto.substr(primeiro);
}

std::string ChaveDaNota(xmlNode* raiz) {
  xmlNode* inf = ProcurarElemento(raiz, "infNFe");
  std::string id = inf ? Atributo(inf, "Id") : "";
  if (id.rfind("NFe", 0) == 0) id.erase(0, 3);
  if (id.size() != 44) throw EZandrino("Chave de acesso da NFC-e inválida: \"" + id + "\"");
  return id;
}

}  // namespace

std::string TextoQrCode(xmlDoc* nfce, const DadosQrCode& dados) {
  if (dados.csc.empty() || dados.idCsc.empty())
    throw EZandrino("CSC e IdCSC devem ser informados para o QR Code da NFC-e");
  xmlNode* raiz = xmlDocGetRootElement(nfce);
  const std::string chave = ChaveDaNota(raiz);
  const std::string tpAmb = TextoElemento(raiz, "tpAmb");
  const std::string idCsc = SemZerosEsquerda(dados.idCsc);
  std::string parametros;
  if (TextoElemento(raiz, "tpEmis") == "9") {
    const std::string dhEmi = TextoElemento(raiz, "dhEmi");
    const std::string dia = dhEmi.size() >= 10 ? dhEmi.substr(8, 2) : "";
    const std::string vNF = TextoElemento(ProcurarElemento(raiz, "ICMSTot"), "vNF");
    const std::string digest = ValorDigest(nfce);
    if (digest.empty()) throw EZandrino("A NFC-e em contingência precisa estar assinada para o QR Code");
    const std::string digVal = Hex(reinterpret_cast<const unsigned char*>(digest.data()), digest.size());
    parametros = chave + "|2|" + tpAmb + "|" + dia + "|" + vNF + "|" + digVal + "|" + idCsc;
  } else {
    parametros = chave + "|2|" + tpAmb + "|" + idCsc;
  }
  return dados.urlQrCode + "?p=" + parametros + "|" + Sha1Hex(parametros + dados.csc);
}

void InserirInfNFeSupl(xmlDoc* nfce, const DadosQrCode& dados) {
  const std::string texto = TextoQrCode(nfce, dados);
  xmlNode* raiz = xmlDocGetRootElement(nfce);
  xmlNode* inf = ProcurarElemento(raiz, "infNFe");
  if (xmlNode* antigo = ProcurarElemento(raiz, "infNFeSupl")) {
    xmlUnlinkNode(antigo);
    xmlFreeNode(antigo);
  }
  xmlNode* supl = xmlNewDocNode(nfce, inf->ns, reinterpret_cast<const xmlChar*>("infNFeSupl"), nullptr);
  xmlNewTextChild(supl, inf->ns, reinterpret_cast<const xmlChar*>("qrCode"),
                  reinterpret_cast<const xmlChar*>(texto.c_str()));
  xmlNewTextChild(supl, inf->ns, reinterpret_cast<const xmlChar*>("urlChave"),
                  reinterpret_cast<const xmlChar*>(dados.urlChave.c_str()));
  xmlAddNextSibling(inf, supl);
}

}  // namespace zandrino::nfe
