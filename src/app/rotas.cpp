#include "app/rotas.h"

#include "app/cadastro_ie_nfe.h"
#include "app/cheque_ecf.h"
#include "bureaus/navegador/rotas_navegador.h"
#include "bureaus/scpc/rotas_boavista_scpc.h"
#include "bureaus/scc/rotas_scc.h"
#include "bureaus/serasa/rotas_serasa.h"
#include "bureaus/settings/rotas_ini_bureaus.h"
#include "cfe/rotas_cfe.h"
#include "fiscal_printer/rotas_cupom.h"
#include "host/routes/rotas_painel.h"
#include "host/routes/rotas_servico.h"
#include "peripherals/cheque/rotas_cheque.h"
#include "peripherals/cnpj/rotas_cnpj.h"
#include "peripherals/epc/rotas_epc.h"
#include "peripherals/ishopp/rotas_ishopp.h"
#include "peripherals/labels/rotas_etiqueta.h"
#include "peripherals/report_pdf/rotas_arquivo.h"
#include "peripherals/scale/rotas_balanca.h"
#include "nfe/rotas_nfe.h"
#include "tef/rotas_tef.h"

namespace zandrino {

void RegistrarRotas(TabelaRotas& rotas) {
  RegistrarRotasServico(rotas);
  RegistrarRotasIniBureaus(rotas);
  RegistrarRotasBoaVistaSCPC(rotas);
  RegistrarRotasSerasa(rotas);
  RegistrarRotasSCC(rotas);
  RegistrarRotasNavegador(rotas);
  RegistrarRotasCupom(rotas);
  RegistrarRotasTEF(rotas);
  RegistrarRotasBalanca(rotas);
  RegistrarRotasEtiqueta(rotas);
  RegistrarRotasCheque(rotas);
  RegistrarRotasEPC(rotas);
  RegistrarRotasArquivo(rotas);
  RegistrarRotasIshopp(rotas);
  RegistrarRotasCNPJ(rotas);
  DefinirConsultaCadastroIE(CriarConsultaCadastroIENFe);
  DefinirImpressoraChequeECF(ImprimirChequeNaImpressoraFiscal);
  RegistrarRotasCFE(rotas);
  RegistrarRotasNFe(rotas);
  RegistrarRotasPainel(rotas);
}

}  // namespace zandrino
