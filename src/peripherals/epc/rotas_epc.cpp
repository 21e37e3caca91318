#include "peripherals/epc/rotas_epc.h"

#include "host/http/parametros_rota.h"
#include "peripherals/epc/controller_epc.h"

namespace zandrino {
namespace {

// Each route creates its controller; a failure goes to the error log with the
// request and is answered 400 with its message.
void Inicia(Requisicao& requisicao, Resposta& resposta) {
  ExecutarProtegido(requisicao, resposta, [&] {
    TControllerEPC().IniciaBipagemCodigoEPC(requisicao.Parametro("INTEGRACAO"));
    resposta.Enviar("", 200);
  });
}

void Para(Requisicao& requisicao, Resposta& resposta) {
  ExecutarProtegido(requisicao, resposta, [&] {
    TControllerEPC().ParaBipagemCodigoEPC(requisicao.Parametro("INTEGRACAO"));
    resposta.Enviar("", 200);
  });
}

void Retorna(Requisicao& requisicao, Resposta& resposta) {
  ExecutarProtegido(requisicao, resposta, [&] {
    resposta.Enviar(TControllerEPC().RetornaCodigosEPC(requisicao.Parametro("INTEGRACAO")), 200);
  });
}

void Limpa(Requisicao& requisicao, Resposta& resposta) {
  ExecutarProtegido(requisicao, resposta, [&] {
    TControllerEPC().LimpaListaEPC(requisicao.Parametro("INTEGRACAO"));
    resposta.Enviar("", 200);
  });
}

}  // namespace

void RegistrarRotasEPC(TabelaRotas& rotas) {
  rotas.Registrar("POST", "epc", "inicia", Inicia);
  rotas.Registrar("PUT", "epc", "para", Para);
  rotas.Registrar("GET", "epc", "retorna", Retorna);
  rotas.Registrar("DELETE", "epc", "limpa", Limpa);
}

}  // namespace zandrino
