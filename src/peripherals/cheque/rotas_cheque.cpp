#include "peripherals/cheque/rotas_cheque.h"

#include "host/http/parametros_rota.h"
#include "peripherals/cheque/controller_cheque.h"

namespace zandrino {
namespace {

void ImprimirCheque(Requisicao& requisicao, Resposta& resposta) {
  ExecutarProtegido(requisicao, resposta, [&] {
    TCheque cheque;
    DeJson(requisicao.corpo, cheque);
    std::string resultado;
    TControllerCheque().ImprimirCheque(cheque, resultado);
    resposta.EnviarJson(resultado, 200);
  });
}

void LerCheque(Requisicao& requisicao, Resposta& resposta) {
  ExecutarProtegido(requisicao, resposta, [&] {
    std::string resultado;
    TControllerCheque().LerCheque(resultado);
    resposta.EnviarJson(resultado, 200);
  });
}

}  // namespace

void RegistrarRotasCheque(TabelaRotas& rotas) {
  rotas.Registrar("POST", "cheque", "imprimircheque", ImprimirCheque);
  rotas.Registrar("GET", "cheque", "imprimircheque", LerCheque);
}

}  // namespace zandrino
