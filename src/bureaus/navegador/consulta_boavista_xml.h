#pragma once
#include <functional>
#include <memory>
#include <string>

#include "host/operator/operador.h"
#include "platform/http_client/cliente_http.h"

namespace zandrino {

// The Boa Vista company report as XML ("Empresarial Completo" 6.0 or
// "Empresarial Gold" 4.0), asked from the query window of
// /serasa/consultaboavista with parametro "S".

// The document as the service takes it: digits and the letters of "ISENTO".
std::string DocumentoBoaVistaXml(const std::string& cnpj);

// The query's address on `servico` (scheme and host). User and password are
// percent-encoded, so neither can add or change a parameter.
std::string EnderecoConsultaBoaVistaXml(const std::string& servico, const std::string& usuario,
                                        const std::string& senha, const std::string& documento,
                                        const OpcoesConsulta& opcoes);

// Checks the service's answer: no answer, an error message in
// <msg_erro> (with its <codigo_erro>), an error status or an empty answer
// raise EAvisoConsulta titled "Erro". An error code with an empty message is
// no error.
void VerificarRespostaBoaVistaXml(const RespostaHttp& resposta);

// The answer as written to the answer file: UTF-8 (a Latin-1 answer is
// converted) with its first "ISO-8859-1" turned into "UTF-8".
std::string RespostaBoaVistaEmUtf8(const std::string& resposta);

// Where the service, the proxy check and the files are.
struct AmbienteBoaVistaXml {
  std::string servico;           // the Boa Vista company-report service
  std::string sitioTesteProxy;   // asked once through the proxy before a query
  std::string pastaTemporaria;   // the answer file "XMLConsulta<document>.xml" goes here
  std::string pastaPrograma;     // a confirmed answer is handed over as "xmlagora12142.xml" here
  std::function<std::unique_ptr<IClienteHttp>()> criarCliente = CriarClienteHttp;
  long timeoutMs = 60000;
};

// One window's query: each "Consultar" asks the service and writes the
// answer file that the window shows; the window's end confirms or drops it.
class ConsultaBoaVistaXml {
 public:
  ConsultaBoaVistaXml(std::string cnpj, AmbienteBoaVistaXml ambiente);
  // Runs the checks and the query; gives the answer file's path. Raises
  // EAvisoConsulta for the window's message boxes.
  std::string Consultar(const OpcoesConsulta& opcoes);
  // "Confirmar": the answer file becomes the program folder's
  // "xmlagora12142.xml" (an earlier one is replaced).
  void Confirmar();
  // "Desistir": the answer file is removed.
  void Desistir();
  const std::string& ArquivoResposta() const { return arquivo_; }

 private:
  std::string cnpj_;
  AmbienteBoaVistaXml ambiente_;
  std::string arquivo_;
};

inline constexpr const char* kRespostaConfirmadaBoaVista = "xmlagora12142.xml";

// What the route does with a confirmed answer: the program folder's
// "xmlagora12142.xml" loses its XML declaration, is written back, must load
// as XML, and is removed. Raises EZandrino when it cannot be read, written
// or loaded.
void ProcessarRespostaConfirmadaBoaVista(const std::string& pastaPrograma);

}  // namespace zandrino
