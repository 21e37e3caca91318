// Answers of the CDL consultation service: whatever arrives in the body of
// the HTTP answer. Input: the text, read as a ConsultarSCPC answer. Reading
// either gives typed objects or raises the system's error (never another
// exception, never a crash); what was read, written back through the same
// tables and read again, gives the same report.
#include <string>

#include "bureaus/scpc/relatorio_scpc.h"
#include "bureaus/scpc/tipos_cdl.h"
#include "platform/base/erro.h"
#include "platform/soap/cliente_soap.h"
#include "verificacao.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
  using namespace zandrino;
  using namespace zandrino::scpc;
  const std::string texto(fuzz::ComoTexto(dados, tamanho));
  Resposta2 resposta;
  try {
    resposta = soap::LerResposta<Resposta2>(texto, "ConsultarSCPC");
  } catch (const EZandrino&) {
    return 0;
  }
  const std::string relatorio = RelatorioSCPC(resposta);
  const std::string escrito =
      soap::EnvelopeResposta(soap::VersaoSoap::Soap11, "http://tempuri.org/", "ConsultarSCPC", resposta);
  Resposta2 relida;
  try {
    relida = soap::LerResposta<Resposta2>(escrito, "ConsultarSCPC");
  } catch (const EZandrino&) {
    fuzz::Exigir(false, "an answer written back reads again");
  }
  fuzz::Exigir(RelatorioSCPC(relida) == relatorio, "an answer written back gives the same report");
  return 0;
}
