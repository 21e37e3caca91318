#include "bureaus/navegador/rotas_navegador.h"

#include "bureaus/navegador/controllers_navegador.h"
#include "host/http/parametros_rota.h"
#include "host/json/mapeador.h"
#include "host/json/mensagem.h"
#include "host/docs/descricao_rota.h"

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
  const auto consulta = [](std::string resumo) {
    return DescricaoRota(std::move(resumo))
        .CorpoJson(EsquemaJson<TConsultaNavegador>(Sentido::Entrada), "O documento consultado e a empresa")
        .FalhaTexto("O motivo (documento que não é CPF nem CNPJ, sem tela, programa que não abriu)")
        .Exemplo(400, "The input value is not a valid Object");
  };
  const auto programa = [&](std::string resumo) {
    return consulta(std::move(resumo)).Texto(200, "O programa abriu; a página guarda o resultado na pasta", "");
  };
  rotas.Registrar("POST", "serasa", "consultaboavistaacp", ConsultaBoaVistaACP,
                  programa("Consulta Boa Vista ACP no navegador").Parametro("EMPRESA", Exigencia::Opcional, "Código da empresa"));
  rotas.Registrar("POST", "serasa", "consultaboavista", ConsultaBoaVista, programa("Consulta Boa Vista no navegador"));
  rotas.Registrar("POST", "serasa", "consultasitenet", ConsultaSiteNet,
                  programa("Consulta SiteNet no navegador").Parametro("EMPRESA", Exigencia::Opcional, "Código da empresa"));
  rotas.Registrar("POST", "serasa", "consultaconnect", ConsultaConnect, programa("Consulta Connect no navegador"));
  rotas.Registrar("POST", "serasa", "consultadossietotal", ConsultaDossieTotal,
                  consulta("Relatório DossieTotal")
                      .Json(200, "O relatório na mensagem (código 0)", EsquemaJson<TMensagem>(Sentido::Saida)));
}

}  // namespace zandrino
