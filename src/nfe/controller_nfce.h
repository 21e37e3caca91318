#pragma once
// NFC-e (model 65): issue, query and cancellation for the /nfce routes.
#include <string>

#include "nfe/modelos_nfe.h"

namespace zandrino {

class TControllerNFCe {
 public:
  // Signs, validates and transmits the note of `pedido`, filling its answer
  // fields; gives "<status>-<reason>". Raises on failure.
  std::string Emitir(TGerarNFCE& pedido);
  TRetornoConsulta ConsultaNFeACBr(const std::string& chave, const TEmpresa& empresa);
  // Sends the cancellation event (reason checked first).
  void CancelarNFCe(const TEmpresa& empresa, const std::string& justificativa, const std::string& chave,
                    const std::string& protocolo, const std::string& lote);
  // Decides on SEFAZ's answer to a query of the key whether the cancellation
  // is possible (100, 150) and needed (217: nothing to cancel), then sends
  // it. The note's XML the caller sends along does not count.
  void Cancelar(const std::string& impresso, const std::string& justificativa, const std::string& chave,
                const std::string& lote, const std::string& xml, const std::string& protocolo,
                const TEmpresa& empresa);

 private:
  bool sincrono_ = false;
};

// Text between "<tag...>" and "</tag"; empty when the tag is absent.
std::string GetValueTag(const std::string& tag, const std::string& xml);
// "<cStat> - <xMotivo>" of the protocol part (from "<infProt") of `xml`.
std::string ObterRetornoConsultaProtocolo(const std::string& xml);
// Raises the reason messages of a cancellation.
void ValidarJustificativa(const std::string& justificativa);
// A batch number for an event: raises "'x' is not a valid integer value".
std::string LoteInteiro(const std::string& lote);
// The tidy-up of a saved cancellation event: copies to XML/<key>-caneve.xml
// and XML/Can<key>.xml under `pasta`, the saved file removed.
void ArrumarCancelamento(const std::string& pasta, const std::string& chave);

}  // namespace zandrino
