#include "peripherals/ishopp/rotas_ishopp.h"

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
  rotas.Registrar("GET", "ishopp", "buscadados", BuscaDados);
  rotas.Registrar("POST", "ishopp", "geravenda", GeraVenda);
  rotas.DefinirLimiteCorpo("POST", "ishopp", "geravenda", 2 << 20);
  rotas.Registrar("DELETE", "ishopp", "exclusaovenda", ExclusaoVenda);
}

}  // namespace zandrino
