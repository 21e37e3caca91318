#include "platform/soap/cliente_soap.h"

#include <libxml/parser.h>
#include <libxml/xmlsave.h>

#include <cctype>
#include <charconv>

#include "platform/base/erro.h"

namespace zandrino::soap {

namespace {

constexpr const char* kEnvelope11 = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr const char* kEnvelope12 = "http://www.w3.org/2003/05/soap-envelope";
constexpr const char* kInstancia = "http://www.w3.org/2001/XMLSchema-instance";

const xmlChar* X(const char* texto) { return reinterpret_cast<const xmlChar*>(texto); }
std::string_view Nome(xmlNode* no) { return reinterpret_cast<const char*>(no->name); }

xmlNode* PrimeiroElemento(xmlNode* no) {
  for (; no; no = no->next)
    if (no->type == XML_ELEMENT_NODE) return no;
  return nullptr;
}

// The text of a Fault: faultstring (1.1) or Reason/Text (1.2).
std::string TextoFalha(xmlNode* falha) {
  if (xmlNode* texto = Filho(falha, "faultstring")) return detalhe::Conteudo(texto);
  if (xmlNode* motivo = Filho(falha, "Reason"))
    if (xmlNode* texto = Filho(motivo, "Text")) return detalhe::Conteudo(texto);
  return {};
}

}  // namespace

namespace detalhe {

void ValorInvalido(std::string_view campo, std::string_view valor) {
  std::string amostra(valor.substr(0, 40));
  throw EZandrino("Resposta SOAP inválida: valor \"" + amostra + "\" não serve para " + std::string(campo));
}

std::string Conteudo(xmlNode* no) {
  xmlChar* conteudo = xmlNodeGetContent(no);
  std::string texto = conteudo ? reinterpret_cast<const char*>(conteudo) : "";
  xmlFree(conteudo);
  return texto;
}

bool Nulo(xmlNode* no) {
  xmlChar* valor = xmlGetNsProp(no, X("nil"), X(kInstancia));
  const bool nulo = valor && (xmlStrEqual(valor, X("true")) || xmlStrEqual(valor, X("1")));
  xmlFree(valor);
  return nulo;
}

std::string Propriedade(xmlNode* no, const char* nome, bool* presente) {
  xmlChar* valor = xmlGetNoNsProp(no, X(nome));
  *presente = valor != nullptr;
  std::string texto = valor ? reinterpret_cast<const char*>(valor) : "";
  xmlFree(valor);
  return texto;
}

xmlNode* NovoFilho(xmlNode* pai, xmlNs* ns, const std::string& nome, const std::string* texto) {
  return xmlNewTextChild(pai, ns, X(nome.c_str()), texto ? X(texto->c_str()) : nullptr);
}

int64_t Inteiro(std::string_view campo, std::string_view texto, int64_t minimo, int64_t maximo) {
  std::string_view limpo = texto;
  while (!limpo.empty() && std::isspace(static_cast<unsigned char>(limpo.front()))) limpo.remove_prefix(1);
  while (!limpo.empty() && std::isspace(static_cast<unsigned char>(limpo.back()))) limpo.remove_suffix(1);
  if (!limpo.empty() && limpo.front() == '+') limpo.remove_prefix(1);
  int64_t valor = 0;
  auto [fim, erro] = std::from_chars(limpo.data(), limpo.data() + limpo.size(), valor);
  if (limpo.empty() || erro != std::errc() || fim != limpo.data() + limpo.size() || valor < minimo ||
      valor > maximo)
    ValorInvalido(campo, texto);
  return valor;
}

bool Logico(std::string_view campo, std::string_view texto) {
  if (texto == "true" || texto == "1") return true;
  if (texto == "false" || texto == "0") return false;
  ValorInvalido(campo, texto);
}

void EscreverCampos(const void* objeto, const std::vector<Campo>& campos, xmlNode* elemento, xmlNs* ns) {
  for (const Campo& campo : campos) campo.escrever(objeto, elemento, ns);
}

void LerCampos(void* objeto, const std::vector<Campo>& campos, xmlNode* elemento) {
  for (const Campo& campo : campos)
    if (campo.atributo) campo.ler(objeto, elemento);
  for (xmlNode* filho = elemento->children; filho; filho = filho->next) {
    if (filho->type != XML_ELEMENT_NODE) continue;
    for (const Campo& campo : campos)
      if (!campo.atributo && campo.nome == Nome(filho)) {
        campo.ler(objeto, filho);
        break;
      }
  }
}

}  // namespace detalhe

DocumentoXml LerXmlSeguro(std::string_view texto, std::size_t limite) {
  if (texto.size() > limite)
    throw EZandrino("Resposta SOAP inválida: maior que " + std::to_string(limite) + " bytes");
  if (texto.find_first_not_of(" \t\r\n") == std::string_view::npos)
    throw EZandrino("Resposta SOAP inválida: resposta vazia");
  // A SOAP message may not carry a DTD; refusing it up front keeps entity
  // tricks (billion laughs, external entities) away from the parser.
  if (texto.find("<!DOCTYPE") != std::string_view::npos || texto.find("<!ENTITY") != std::string_view::npos)
    throw EZandrino("Resposta SOAP inválida: declaração DOCTYPE não é aceita");
  xmlParserCtxtPtr contexto = xmlNewParserCtxt();
  if (!contexto) throw EZandrino("Resposta SOAP inválida: sem memória para o analisador");
  const int opcoes = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;
  xmlDoc* documento =
      xmlCtxtReadMemory(contexto, texto.data(), static_cast<int>(texto.size()), nullptr, nullptr, opcoes);
  std::string motivo = "o texto não é XML";
  if (!documento) {
    const xmlError* erro = xmlCtxtGetLastError(contexto);
    if (erro && erro->message) {
      motivo = erro->message;
      while (!motivo.empty() && (motivo.back() == '\n' || motivo.back() == ' ')) motivo.pop_back();
    }
  }
  xmlFreeParserCtxt(contexto);
  if (!documento) throw EZandrino("Resposta SOAP inválida: " + motivo);
  DocumentoXml resultado(documento);
  if (documento->intSubset || documento->extSubset)
    throw EZandrino("Resposta SOAP inválida: declaração DOCTYPE não é aceita");
  if (!xmlDocGetRootElement(documento)) throw EZandrino("Resposta SOAP inválida: sem elemento raiz");
  return resultado;
}

std::string MontarEnvelope(VersaoSoap versao, const std::string& espacoNomes, const std::string& nomeElemento,
                           const std::function<void(xmlNode*, xmlNs*)>& preencher) {
  DocumentoXml documento(xmlNewDoc(X("1.0")));
  xmlNode* envelope = xmlNewDocNode(documento.get(), nullptr, X("Envelope"), nullptr);
  xmlDocSetRootElement(documento.get(), envelope);
  xmlNs* soap = xmlNewNs(envelope, X(versao == VersaoSoap::Soap11 ? kEnvelope11 : kEnvelope12), X("soap"));
  xmlSetNs(envelope, soap);
  xmlNode* corpo = xmlNewChild(envelope, soap, X("Body"), nullptr);
  xmlNode* elemento = xmlNewChild(corpo, nullptr, X(nomeElemento.c_str()), nullptr);
  xmlNs* ns = espacoNomes.empty() ? nullptr : xmlNewNs(elemento, X(espacoNomes.c_str()), nullptr);
  xmlSetNs(elemento, ns);
  preencher(elemento, ns);
  xmlChar* memoria = nullptr;
  int tamanho = 0;
  xmlDocDumpMemoryEnc(documento.get(), &memoria, &tamanho, "UTF-8");
  std::string texto(reinterpret_cast<const char*>(memoria), static_cast<std::size_t>(tamanho));
  xmlFree(memoria);
  return texto;
}

std::string EnvelopeFalha(VersaoSoap versao, const std::string& texto) {
  const bool v11 = versao == VersaoSoap::Soap11;
  DocumentoXml documento(xmlNewDoc(X("1.0")));
  xmlNode* envelope = xmlNewDocNode(documento.get(), nullptr, X("Envelope"), nullptr);
  xmlDocSetRootElement(documento.get(), envelope);
  xmlNs* soap = xmlNewNs(envelope, X(v11 ? kEnvelope11 : kEnvelope12), X("soap"));
  xmlSetNs(envelope, soap);
  xmlNode* falha = xmlNewChild(xmlNewChild(envelope, soap, X("Body"), nullptr), soap, X("Fault"), nullptr);
  if (v11) {
    xmlNewTextChild(falha, nullptr, X("faultcode"), X("soap:Server"));
    xmlNewTextChild(falha, nullptr, X("faultstring"), X(texto.c_str()));
  } else {
    xmlNewTextChild(xmlNewChild(falha, soap, X("Code"), nullptr), soap, X("Value"), X("soap:Receiver"));
    xmlNode* motivo = xmlNewChild(falha, soap, X("Reason"), nullptr);
    xmlNode* no = xmlNewTextChild(motivo, soap, X("Text"), X(texto.c_str()));
    xmlNodeSetLang(no, X("pt-BR"));
  }
  xmlChar* memoria = nullptr;
  int tamanho = 0;
  xmlDocDumpMemoryEnc(documento.get(), &memoria, &tamanho, "UTF-8");
  std::string resultado(reinterpret_cast<const char*>(memoria), static_cast<std::size_t>(tamanho));
  xmlFree(memoria);
  return resultado;
}

xmlNode* Filho(xmlNode* pai, std::string_view nome) {
  for (xmlNode* no = pai ? pai->children : nullptr; no; no = no->next)
    if (no->type == XML_ELEMENT_NODE && Nome(no) == nome) return no;
  return nullptr;
}

xmlNode* ConteudoCorpo(xmlDoc* documento) {
  xmlNode* raiz = xmlDocGetRootElement(documento);
  if (!raiz || Nome(raiz) != "Envelope") throw EZandrino("Resposta SOAP inválida: sem Envelope");
  xmlNode* corpo = Filho(raiz, "Body");
  if (!corpo) throw EZandrino("Resposta SOAP inválida: sem Body");
  xmlNode* conteudo = PrimeiroElemento(corpo->children);
  if (conteudo && Nome(conteudo) == "Fault") {
    std::string texto = TextoFalha(conteudo);
    throw EZandrino(texto.empty() ? "Falha SOAP sem descrição" : texto);
  }
  return conteudo;
}

std::string Postar(IClienteHttp& cliente, const ServicoSoap& servico, const std::string& operacao,
                   const std::string& envelope) {
  if (servico.endereco.empty()) throw EZandrino("Endereço do serviço SOAP não informado");
  PedidoHttp pedido;
  pedido.metodo = "POST";
  pedido.url = servico.endereco;
  pedido.corpo = envelope;
  pedido.timeoutMs = servico.timeoutMs;
  const std::string acao = (servico.prefixoAcao.empty() ? servico.espacoNomes : servico.prefixoAcao) + operacao;
  if (servico.versao == VersaoSoap::Soap11) {
    pedido.cabecalhos = {{"Content-Type", "text/xml; charset=utf-8"}, {"SOAPAction", "\"" + acao + "\""}};
  } else {
    pedido.cabecalhos = {{"Content-Type", "application/soap+xml; charset=utf-8; action=\"" + acao + "\""}};
  }
  if (servico.aoEnviar) servico.aoEnviar(envelope);
  RespostaHttp resposta = cliente.Executar(pedido);
  if (resposta.status == 0)
    throw EZandrino("Falha na comunicação com o serviço (" + servico.endereco + "): " + resposta.erro);
  if (servico.aoReceber) servico.aoReceber(resposta.corpo);
  if (resposta.status >= 200 && resposta.status < 300) return resposta.corpo;
  // A Fault travels with status 500 (1.1) or 400/500 (1.2): its text is the message.
  if (resposta.status == 500 || resposta.status == 400) {
    try {
      DocumentoXml documento = LerXmlSeguro(resposta.corpo);
      ConteudoCorpo(documento.get());
    } catch (const EZandrino& erro) {
      if (std::string_view(erro.what()).rfind("Resposta SOAP inválida", 0) != 0) throw;
    }
  }
  throw EZandrino("O serviço (" + servico.endereco + ") respondeu HTTP " + std::to_string(resposta.status));
}

DescricaoServico LerDescricaoServico(IClienteHttp& cliente, const std::string& url, long timeoutMs) {
  PedidoHttp pedido;
  pedido.url = url;
  pedido.timeoutMs = timeoutMs;
  const RespostaHttp resposta = cliente.Executar(pedido);
  const std::string prefixo = "Falha ao ler a descrição do serviço (" + url + "): ";
  if (resposta.status == 0) throw EZandrino(prefixo + resposta.erro);
  if (resposta.status != 200) throw EZandrino(prefixo + "HTTP " + std::to_string(resposta.status));
  DescricaoServico descricao;
  try {
    DocumentoXml documento = LerXmlSeguro(resposta.corpo);
    xmlNode* raiz = xmlDocGetRootElement(documento.get());
    bool presente = false;
    descricao.espacoNomes = detalhe::Propriedade(raiz, "targetNamespace", &presente);
    if (!descricao.espacoNomes.empty() && descricao.espacoNomes.back() != '/') descricao.espacoNomes += '/';
    // service/port/address: the first address with a location, SOAP 1.1 or 1.2 binding alike.
    std::function<void(xmlNode*)> procurar = [&](xmlNode* no) {
      for (; no && descricao.endereco.empty(); no = no->next) {
        if (no->type != XML_ELEMENT_NODE) continue;
        if (Nome(no) == "address") descricao.endereco = detalhe::Propriedade(no, "location", &presente);
        procurar(no->children);
      }
    };
    procurar(raiz);
  } catch (const EZandrino& erro) {
    throw EZandrino(prefixo + erro.what());
  }
  if (descricao.endereco.empty()) throw EZandrino(prefixo + "sem endereço de serviço");
  return descricao;
}

}  // namespace zandrino::soap
