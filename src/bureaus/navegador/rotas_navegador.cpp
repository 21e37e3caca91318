#include "bureaus/navegador/rotas_navegador.h"

#include "bureaus/navegador/controllers_navegador.h"
#include "host/http/parametros_rota.h"
#include "host/json/mapeador.h"
#include "host/json/mensagem.h"

namespace zandrino {
namespace {

// Started programs run on their own and windows save their own result: a
// success is an empty answer, every failure 400 with its message.
void ConsultaBoaVistaACP(Requisicao& requisicao, Resposta& resposta) {
  ExecutarProtegido(requisicao, resposta, [&] {
    const auto consulta = DeJson<TBoaVistaACP>(requisicao.corpo);
    TControllerBoaVistaACP(requisicao.Parametro("EMPRESA")).ConsultaBoaVistaACP(consulta);
    resposta.Enviar("");
  });
}

void ConsultaBoaVista(Requisicao& requisicao, Resposta& resposta) {
  ExecutarProtegido(requisicao, resposta, [&] {
    const auto consulta = DeJson<TBoaVista>(requisicao.corpo);
    TControllerBoaVista().ConsultaBoaVista(consulta);
    resposta.Enviar("");
  });
}

void ConsultaSiteNet(Requisicao& requisicao, Resposta& resposta) {
  ExecutarProtegido(requisicao, resposta, [&] {
    const auto consulta = DeJson<TSiteNet>(requisicao.corpo);
    TControllerSiteNet(requisicao.Parametro("EMPRESA")).OrvaldeSitenet(consulta);
    resposta.Enviar("");
  });
}

void ConsultaConnect(Requisicao& requisicao, Resposta& resposta) {
  ExecutarProtegido(requisicao, resposta, [&] {
    const auto consulta = DeJson<TConnect>(requisicao.corpo);
    TControllerConnect().ConsultaConnect(consulta);
    resposta.Enviar("");
  });
}

// The report text inside the message envelope, code 0.
void ConsultaDossieTotal(Requisicao& requisicao, Resposta& resposta) {
  ExecutarProtegido(requisicao, resposta, [&] {
    const auto consulta = DeJson<TDossieTotal>(requisicao.corpo);
    const std::string relatorio = TControllerDossieTotal().ConsultaDossieTotal(consulta);
    resposta.EnviarJson(TMensagem::CarregaMensagem(0, relatorio, ""), 200);
  });
}

}  // namespace

void RegistrarRotasNavegador(TabelaRotas& rotas) {
  rotas.Registrar("POST", "serasa", "consultaboavistaacp", ConsultaBoaVistaACP);
  rotas.Registrar("POST", "serasa", "consultaboavista", ConsultaBoaVista);
  rotas.Registrar("POST", "serasa", "consultasitenet", ConsultaSiteNet);
  rotas.Registrar("POST", "serasa", "consultaconnect", ConsultaConnect);
  rotas.Registrar("POST", "serasa", "consultadossietotal", ConsultaDossieTotal);
}

}  // namespace zandrino
