#include "peripherals/cnpj/rotas_cnpj.h"

#include "host/http/parametros_rota.h"
#include "peripherals/cnpj/controller_cliente.h"

namespace zandrino {
namespace {

// Body: the company; query JSON (the captcha's headers and cookies), CAPTCHA,
// CNPJ and UF. Failures are logged and answered with the message envelope.
void ConsultaCNPJ(Requisicao& requisicao, Resposta& resposta) {
  if (requisicao.corpo.empty()) {
    resposta.Enviar("Body não informado!", 400);
    return;
  }
  ExecutarComEnvelope(requisicao, resposta, [&] {
    TEmpresa empresa;
    DeJson(requisicao.corpo, empresa);
    TCaptcha captcha;
    DeJson(requisicao.Parametro("JSON"), captcha);
    resposta.EnviarJson(TControllerCliente().ConsultaCNPJ(requisicao.Parametro("CNPJ"), requisicao.Parametro("CAPTCHA"),
                                                          requisicao.Parametro("UF"), captcha, empresa),
                        200);
  });
}

}  // namespace

void RegistrarRotasCNPJ(TabelaRotas& rotas) { rotas.Registrar("POST", "cliente", "consultacnpj", ConsultaCNPJ); }

}  // namespace zandrino
