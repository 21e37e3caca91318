#include "app/painel/fontes_painel.h"

#include "app/painel/certificados_painel.h"
#include "app/painel/documentos_painel.h"
#include "host/integration/funcao_class.h"
#include "host/status/painel_estado.h"
#include "nfe/configurar_nfe.h"

namespace zandrino {

void InstalarFontesPainel() {
  FontesPainel fontes;
  fontes.certificados = CertificadosPainel;
  fontes.documentos = {DocumentosCFe, DocumentosNFe, DocumentosCartao};
  fontes.dispositivos = {ImpressorasRelatorio, EstadoSefaz};
  fontes.pastas = {
      {"cfe", [] { return DiretorioIntegracao(TTipoArquivo::taCFE); }},
      {"nfe-notas", [] { return PastaDiarioNfe() + "/notas"; }},
      {"nfe-pendentes", [] { return PastaDiarioNfe() + "/pendentes"; }},
  };
  DefinirFontesPainel(std::move(fontes));
}

}  // namespace zandrino
