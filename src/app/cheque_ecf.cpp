#include "app/cheque_ecf.h"

#include <chrono>

#include "fiscal_printer/controller_cupom.h"
#include "host/sale/caixa.h"
#include "platform/base/erro.h"
#include "platform/base/numeros.h"

namespace zandrino {

void ImprimirChequeNaImpressoraFiscal(const ImpressaoCheque& cheque) {
  Caixa::Processo().Executar([&] {
    auto cupom = TControllerCupom::Processo();
    if (!cupom) throw EZandrino("Impressora fiscal não configurada: inicie a escuta do serviço.");
    cupom->ConectaECF();
    const DataHoraECF data{std::chrono::milliseconds(cheque.data.Milissegundos())};
    cupom->CupomAcbr().AcbrECF().ImprimeCheque(cheque.banco, cheque.valor, "", cheque.cidade, data, "");
  });
}

}  // namespace zandrino
