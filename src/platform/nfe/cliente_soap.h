#pragma once
// SOAP 1.2 calls to the SEFAZ web services over mutual TLS (libcurl).
#include <string>

#include "platform/base/erro.h"
#include "platform/nfe/xml_seguro.h"

namespace zandrino::nfe {

// A call that failed before any byte of the request left (no connection, TLS
// refused, an address that is not https): the peer certainly has nothing.
class FalhaSemEnvio : public EZandrino {
 public:
  using EZandrino::EZandrino;
};

// Raises FalhaSemEnvio "Endereço da SEFAZ recusado: só https é aceito (<url>)"
// unless `url` is https.
void ExigirHttps(const std::string& url);

struct ConexaoSefaz {
  std::string certificadoPem;  // client certificate and key (the company's A1)
  std::string chavePem;
  std::string cadeiaExtra;     // PEM file trusted besides the system store (cadeia-sefaz.pem); may be missing
  long timeoutMs = 30000;      // whole call
  std::string proxyServidor, proxyPorta, proxyUsuario, proxySenha;  // empty server: no proxy
};

// Posts `dadosXml` inside nfeDadosMsg to `url`, for the service `servico`
// ("NFeAutorizacao4") and operation `operacao` ("nfeAutorizacaoLote"), and
// gives the answer element found in nfeResultMsg as its own document. Raises
// EZandrino: "Falha na comunicação com a SEFAZ (<url>): <reason>" when the
// call fails or times out (FalhaSemEnvio when nothing was sent), or with the
// SOAP fault's text. An address that is not https is refused before anything
// is sent.
DocumentoXml ChamarServicoSefaz(const ConexaoSefaz& conexao, const std::string& url, const std::string& servico,
                                const std::string& operacao, const std::string& dadosXml);

// The SOAP 1.2 envelope of a call (used by the client and the simulator).
std::string EnvelopeSoap(const std::string& servico, const std::string& conteudoXml, const char* elemento = "nfeDadosMsg");

// The first element inside the Body's message element (nfeDadosMsg or
// nfeResultMsg) as its own document. Raises EZandrino when absent.
DocumentoXml ConteudoSoap(xmlDoc* envelope);

}  // namespace zandrino::nfe
