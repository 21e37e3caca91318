#include "peripherals/ishopp/rotas_ishopp.h"

#include "host/docs/descricao_rota.h"
#include "host/http/parametros_rota.h"
#include "peripherals/ishopp/controller_ishopp.h"

namespace zandrino {
namespace {

// Every failure goes to the error log with the request and is answered 400
// with its message.
void BuscaDados(Requisicao& requisicao, Resposta& resposta) {
  ExecutarProtegido(requisicao, resposta, [&] {
    resposta.EnviarJson(TControllerIshopp().BuscaDadosShopp(requisicao.Parametro("CNPJ")), 200);
  });
}

void GeraVenda(Requisicao& requisicao, Resposta& resposta) {
  ExecutarProtegido(requisicao, resposta, [&] {
    TIshopp venda;
    DeJson(requisicao.corpo, venda);
    TControllerIshopp().GeraVendaShopp(venda);
    resposta.Enviar("", 200);
  });
}

void ExclusaoVenda(Requisicao& requisicao, Resposta& resposta) {
  ExecutarProtegido(requisicao, resposta, [&] {
    TIshopp venda;
    DeJson(requisicao.corpo, venda);
    TControllerIshopp().GeraExclusaoVendaShopp(venda);
    resposta.Enviar("", 200);
  });
}

}  // namespace

void RegistrarRotasIshopp(TabelaRotas& rotas) {
  rotas.Registrar("GET", "ishopp", "buscadados", BuscaDados,
                  DescricaoRota("Dados do cliente no sistema do shopping (iShopp)")
                      .Parametro("CNPJ", Exigencia::Obrigatorio, "CPF ou CNPJ do cliente")
                      .Json(200, "O cliente (campos vazios quando o iShopp não respondeu)",
                            EsquemaJson<TRetorno>(Sentido::Saida))
                      .FalhaTexto("Documento que não é CPF nem CNPJ, ou o motivo")
                      .ExemploSoEsquema(400));
  rotas.Registrar("POST", "ishopp", "geravenda", GeraVenda,
                  DescricaoRota("Informa uma venda ao iShopp")
                      .CorpoJson(EsquemaJson<TIshopp>(Sentido::Entrada), "A venda")
                      .Texto(200, "Informada (sem corpo)", "")
                      .FalhaTexto()
                      .Exemplo(400, "The input value is not a valid Object"));
  rotas.Registrar("DELETE", "ishopp", "exclusaovenda", ExclusaoVenda,
                  DescricaoRota("Exclui uma venda no iShopp")
                      .CorpoJson(EsquemaJson<TIshopp>(Sentido::Entrada), "A venda")
                      .Texto(200, "Excluída (sem corpo)", "")
                      .FalhaTexto()
                      .Exemplo(400, "The input value is not a valid Object"));
  rotas.DefinirLimiteCorpo("POST", "ishopp", "geravenda", 2 << 20);
}

}  // namespace zandrino
