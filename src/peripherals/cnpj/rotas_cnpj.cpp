#include "peripherals/cnpj/rotas_cnpj.h"

#include "host/http/parametros_rota.h"
#include "peripherals/cnpj/controller_cliente.h"
#include "peripherals/cnpj/controller_receita_federal.h"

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

// Query EMP_CERT (the company, JSON), CNPJ and EMPRESA (not used). The
// request waits while the user works in the card window.
void ConsultaReceitaFederal(Requisicao& requisicao, Resposta& resposta) {
  ExecutarProtegido(requisicao, resposta, [&] {
    TEmpresa empresa;
    DeJson(requisicao.Parametro("EMP_CERT"), empresa);
    resposta.EnviarJson(TControllerReceitaFederal().ConsultaReceitaFederal(requisicao.Parametro("CNPJ"), empresa), 200);
  });
}

}  // namespace

void RegistrarRotasCNPJ(TabelaRotas& rotas) {
  rotas.Registrar("POST", "cliente", "consultacnpj", ConsultaCNPJ);
  rotas.Registrar("GET", "receitafederal", "consultareceitafederal", ConsultaReceitaFederal);
}

}  // namespace zandrino
