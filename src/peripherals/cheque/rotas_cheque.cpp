#include "peripherals/cheque/rotas_cheque.h"

#include "host/docs/descricao_rota.h"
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
  rotas.Registrar("POST", "cheque", "imprimircheque", ImprimirCheque,
                  DescricaoRota("Imprime o cheque na impressora de cheques")
                      .CorpoJson(EsquemaJson<TCheque>(Sentido::Entrada), "O cheque")
                      .Json(200, "O cheque impresso (com a linha magnética, numa PertoCheck)",
                            EsquemaJson<TCheque>(Sentido::Saida))
                      .FalhaTexto()
                      .Exemplo(400, "The input value is not a valid Object"));
  rotas.Registrar("GET", "cheque", "imprimircheque", LerCheque,
                  DescricaoRota("Lê a linha magnética do cheque (PertoCheck)")
                      .Json(200, "O cheque lido", EsquemaJson<TCheque>(Sentido::Saida))
                      .FalhaTexto("O motivo (impressora de cheques não configurada ou sem leitura)")
                      .ExemploSoEsquema(400));
}

}  // namespace zandrino
