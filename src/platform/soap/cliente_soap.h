#pragma once
// SOAP 1.1 and 1.2 calls, document/literal, with message types described by
// tables (descricao_soap.h). Answers are parsed with no DTD, no entities and
// no network; a SOAP Fault becomes an EZandrino whose message is the fault's
// text; elements the tables do not name are ignored.
#include <libxml/tree.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/erro.h"
#include "platform/http_client/cliente_http.h"
#include "platform/soap/descricao_soap.h"

namespace zandrino::soap {

enum class VersaoSoap { Soap11, Soap12 };

// Where and how one service is called.
struct ServicoSoap {
  std::string endereco;         // endpoint address
  std::string espacoNomes;      // namespace URI of the operations and types
  // The SOAP action is this prefix followed by the operation's name; empty:
  // the namespace is the prefix (services whose namespace ends in "/").
  std::string prefixoAcao;
  VersaoSoap versao = VersaoSoap::Soap11;
  long timeoutMs = 20000;       // whole call, connection included
  // Receive the complete outgoing message and the complete answer (message logs).
  std::function<void(const std::string&)> aoEnviar;
  std::function<void(const std::string&)> aoReceber;
};

struct LiberaDocumento {
  void operator()(xmlDoc* documento) const { xmlFreeDoc(documento); }
};
using DocumentoXml = std::unique_ptr<xmlDoc, LiberaDocumento>;

// Largest answer read.
inline constexpr std::size_t kTamanhoMaximoResposta = 8 * 1024 * 1024;

// Parses text from outside: no network, no DTD (a DOCTYPE is refused), no
// entity expansion, at most `limite` bytes. Raises "Resposta SOAP inválida: ...".
DocumentoXml LerXmlSeguro(std::string_view texto, std::size_t limite = kTamanhoMaximoResposta);

// The envelope of version `versao` with, in its Body, the element `nomeElemento`
// in namespace `espacoNomes`, filled by `preencher`.
std::string MontarEnvelope(VersaoSoap versao, const std::string& espacoNomes, const std::string& nomeElemento,
                           const std::function<void(xmlNode* elemento, xmlNs* ns)>& preencher);
// An envelope holding a Fault with `texto` (used by simulators and tests).
std::string EnvelopeFalha(VersaoSoap versao, const std::string& texto);

// The first element of the Body of `documento`. Raises the Fault's text when
// the Body holds a Fault, and "Resposta SOAP inválida: ..." when there is no Body.
xmlNode* ConteudoCorpo(xmlDoc* documento);
// The child element named `nome` (local name); nullptr when absent.
xmlNode* Filho(xmlNode* pai, std::string_view nome);

// The answer text of one call: POSTs the envelope with the headers of the
// version and gives the body of a 2xx answer, or of a 500 answer that holds a
// Fault. Raises "Falha na comunicação com o serviço (<endereco>): <motivo>"
// when no answer arrives within the time-out, or the HTTP status otherwise.
std::string Postar(IClienteHttp& cliente, const ServicoSoap& servico, const std::string& operacao,
                   const std::string& envelope);

// What a service description (WSDL) tells a client: the endpoint address of
// its first port and its target namespace (with a trailing "/" as SOAP actions use it).
struct DescricaoServico {
  std::string endereco;
  std::string espacoNomes;
};
// Fetches and reads the description at `url` (same safety rules as answers).
// Raises "Falha ao ler a descrição do serviço (<url>): <motivo>".
DescricaoServico LerDescricaoServico(IClienteHttp& cliente, const std::string& url, long timeoutMs);

// Fills `objeto` from `elemento` through its table.
template <class T>
void LerObjeto(xmlNode* elemento, T& objeto) {
  detalhe::LerCampos(&objeto, T::Descricao().Campos(), elemento);
}

// The request envelope of `operacao`: the operation element holds the fields of `pedido`.
template <class Pedido>
std::string EnvelopePedido(VersaoSoap versao, const std::string& espacoNomes, const std::string& operacao,
                           const Pedido& pedido) {
  return MontarEnvelope(versao, espacoNomes, operacao, [&](xmlNode* elemento, xmlNs* ns) {
    detalhe::EscreverCampos(&pedido, Pedido::Descricao().Campos(), elemento, ns);
  });
}

// The answer envelope: <operacao>Response holding <operacao>Result with `resultado`.
template <class Resultado>
std::string EnvelopeResposta(VersaoSoap versao, const std::string& espacoNomes, const std::string& operacao,
                             const Resultado& resultado) {
  return MontarEnvelope(versao, espacoNomes, operacao + "Response", [&](xmlNode* elemento, xmlNs* ns) {
    xmlNode* no = detalhe::NovoFilho(elemento, ns, operacao + "Result", nullptr);
    detalhe::EscreverCampos(&resultado, Resultado::Descricao().Campos(), no, ns);
  });
}

// Reads the request of `operacao` out of an envelope (simulators and tests).
template <class Pedido>
Pedido LerPedido(std::string_view texto, const std::string& operacao) {
  DocumentoXml documento = LerXmlSeguro(texto);
  xmlNode* elemento = ConteudoCorpo(documento.get());
  if (!elemento || std::string_view(reinterpret_cast<const char*>(elemento->name)) != operacao)
    throw EZandrino("Resposta SOAP inválida: o corpo não traz " + operacao);
  Pedido pedido{};
  LerObjeto(elemento, pedido);
  return pedido;
}

// Reads the result of `operacao` out of an answer envelope. An answer without
// the result element gives an empty result.
template <class Resultado>
Resultado LerResposta(std::string_view texto, const std::string& operacao) {
  DocumentoXml documento = LerXmlSeguro(texto);
  xmlNode* elemento = ConteudoCorpo(documento.get());
  const std::string esperado = operacao + "Response";
  if (!elemento || std::string_view(reinterpret_cast<const char*>(elemento->name)) != esperado)
    throw EZandrino("Resposta SOAP inválida: o corpo não traz " + esperado);
  Resultado resultado{};
  if (xmlNode* no = Filho(elemento, operacao + "Result")) LerObjeto(no, resultado);
  return resultado;
}

// One call: writes the request, posts it and reads the result.
template <class Pedido, class Resultado>
Resultado Chamar(IClienteHttp& cliente, const ServicoSoap& servico, const std::string& operacao,
                 const Pedido& pedido) {
  const std::string envelope = EnvelopePedido(servico.versao, servico.espacoNomes, operacao, pedido);
  return LerResposta<Resultado>(Postar(cliente, servico, operacao, envelope), operacao);
}

}  // namespace zandrino::soap
