#pragma once
#include "host/http/tabela_rotas.h"

namespace zandrino {

// /nfe/gerar, /nfe/consultar, /nfe/cce, /nfe/cancelar, /nfe/consultacertificado,
// /nfce/emitir, /nfce/consultar and /nfce/cancelar.
void RegistrarRotasNFe(TabelaRotas& rotas);

}  // namespace zandrino
