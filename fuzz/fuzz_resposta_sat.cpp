// Answers of the SAT device and of the MFE integrador: whatever a maker's
// library or the integrador's output folder holds. Input: the text, read as
// the answer of every SAT function and as an integrador answer file. Reading
// never fails; a readable answer keeps its fields in order and the data
// fields are exactly the ones after the standard part.
#include <string>

#include "platform/sat/integrador_mfe.h"
#include "platform/sat/resposta_sat.h"
#include "verificacao.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
  using namespace zandrino;
  const std::string texto(fuzz::ComoTexto(dados, tamanho));
  for (int ff = 4; ff <= 19; ++ff) {
    const RespostaSAT r = AnalisarRespostaSAT(texto, static_cast<FuncaoSAT>(ff));
    (void)DadosCFe(r);
    (void)StatusOperacional(r);
    if (!r.TemRetorno()) continue;
    fuzz::Exigir(r.codigoRetorno >= 1000 && r.codigoRetorno <= 99999, "a return code has five digits");
    const size_t padrao = 5 + (r.codigoErro ? 1 : 0);
    fuzz::Exigir(r.dados.size() == (r.campos.size() > padrao ? r.campos.size() - padrao : 0),
                 "the data fields are the ones after the standard part");
  }
  if (auto resposta = LerRespostaIntegrador(texto)) {
    const auto relida = LerRespostaIntegrador(XmlRespostaIntegrador(*resposta));
    fuzz::Exigir(relida.has_value(), "an integrador answer written back reads again");
  }
  return 0;
}
