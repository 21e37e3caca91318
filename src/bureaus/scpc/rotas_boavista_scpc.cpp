#include "bureaus/scpc/rotas_boavista_scpc.h"

#include "bureaus/scpc/controller_boavista_scpc.h"
#include "host/docs/descricao_rota.h"
#include "host/http/parametros_rota.h"
#include "host/json/mapeador.h"
#include "host/json/mensagem.h"

namespace zandrino {
namespace {

using namespace scpc;

// The customer's SCPC records as a text report inside the envelope; every
// failure is 400 with its message as plain text.
void ConsultaBoaVistaSCPC(Requisicao& requisicao, Resposta& resposta) {
  std::string faltando = ParametrosFaltando(requisicao, {"CNPJ"});
  if (!faltando.empty()) {
    resposta.Enviar(faltando, 400);
    return;
  }
  ExecutarProtegido(requisicao, resposta, [&] {
    TControllerBoaVistaSCPC controller;
    const std::string relatorio = controller.ConsultaBoaVistaSCPC(ParametroObrigatorio(requisicao, "CNPJ"));
    resposta.Enviar(TMensagem::CarregaMensagem(200, relatorio, ""), 200);
  });
}

// Removes the customer's debtor record; every failure is the envelope with code 400.
void RemoveClienteSPC(Requisicao& requisicao, Resposta& resposta) {
  ExecutarComEnvelope(requisicao, resposta, [&] {
    TBoaVistaSCPC dados;
    DeJson(requisicao.corpo, dados);
    const TIniBoaVistaSCPC ini = RetornaIni();
    ValidaTagsIniBoaVistaSCPC(ini);
    TControllerBoaVistaSCPC controller;
    resposta.Enviar(TMensagem::CarregaMensagem(200, controller.RemoveClienteSPC(dados, ini), ""), 200);
  });
}

}  // namespace

void RegistrarRotasBoaVistaSCPC(TabelaRotas& rotas) {
  rotas.Registrar("GET", "boavista", "consultaboavistascpc", ConsultaBoaVistaSCPC,
                  DescricaoRota("Registros SCPC do cliente no CDL, como relatório")
                      .Parametro("CNPJ", Exigencia::Obrigatorio, "CPF ou CNPJ do cliente")
                      .TextoJson(200, "A mensagem (código 200) com o relatório", EsquemaJson<TMensagem>(Sentido::Saida))
                      .FaltamParametros({"CNPJ"})
                      .FalhaTexto()
                      .Exemplo(400, TextoFaltamParametros({"CNPJ"})));
  rotas.Registrar("POST", "boavista", "removeclientespc", RemoveClienteSPC,
                  DescricaoRota("Remove o registro de devedor do cliente no CDL")
                      .CorpoJson(EsquemaJson<TBoaVistaSCPC>(Sentido::Entrada), "O cliente e o débito")
                      .TextoJson(200, "A mensagem (código 200) com a resposta do CDL", EsquemaJson<TMensagem>(Sentido::Saida))
                      .Json(400, "Falha: a mensagem com código 400", EsquemaJson<TMensagem>(Sentido::Saida))
                      .Exemplo(400, TMensagem::CarregaMensagem(400, "The input value is not a valid Object", "")));
}

}  // namespace zandrino
