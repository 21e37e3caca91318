// What an EsC-ECF printer (or line noise) sends the driver: the frame reader
// fed the bytes in two pieces, then every record decoder on the fields of
// each frame read. Nothing here may crash; a decoder either reads or refuses
// with EECF, and a frame read is written back to the same bytes.
#include <cstdint>
#include <string>

#include "platform/ecf/escecf/protocolo_escecf.h"
#include "verificacao.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
  using namespace zandrino;
  using namespace zandrino::escecf;
  if (tamanho == 0) return 0;
  const std::string_view texto = fuzz::ComoTexto(dados + 1, tamanho - 1);
  const size_t corte = texto.empty() ? 0 : dados[0] % (texto.size() + 1);
  LeitorEscECF leitor;
  auto eventos = leitor.Alimentar(texto.substr(0, corte));
  for (auto& e : leitor.Alimentar(texto.substr(corte))) eventos.push_back(std::move(e));
  for (const auto& e : eventos) {
    if (e.evento != LeitorEscECF::Evento::Quadro) continue;
    const auto bytes = CodificarQuadro(e.quadro);
    LeitorEscECF outro;
    auto de_novo = outro.Alimentar(bytes);
    fuzz::Exigir(de_novo.size() == 1 && de_novo[0].quadro == e.quadro, "a frame read is written back the same");
    auto resposta = LerResposta(e.quadro);
    const auto& campos = resposta ? resposta->campos : e.quadro.campos;
    auto tentar = [](auto&& f) {
      try {
        f();
      } catch (const EECF&) {
      }
    };
    tentar([&] { LerDadosReducaoZ(campos); });
    tentar([&] { LerIdentificacao(campos); });
    tentar([&] { LerFlags(campos); });
    tentar([&] { LerAliquotas(campos); });
    tentar([&] { LerFormas(campos); });
    tentar([&] { LerCNFs(campos); });
    tentar([&] { LerRelatorios(campos); });
    for (const auto& c : campos) {
      tentar([&] { LerCampoDataHora(c, "campo"); });
      tentar([&] { DeHex(c); });
      LerCampoTexto(c);
    }
  }
  return 0;
}
