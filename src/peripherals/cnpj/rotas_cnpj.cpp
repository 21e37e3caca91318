#include "peripherals/cnpj/rotas_cnpj.h"

#include "host/docs/descricao_rota.h"
#include "host/http/parametros_rota.h"
#include "host/json/mensagem.h"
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
  rotas.Registrar("POST", "cliente", "consultacnpj", ConsultaCNPJ,
                  DescricaoRota("Consulta o CNPJ na Receita Federal e a inscrição estadual na SEFAZ")
                      .Parametro("CNPJ", Exigencia::Obrigatorio, "CNPJ")
                      .Parametro("CAPTCHA", Exigencia::Obrigatorio, "O texto do captcha")
                      .Parametro("UF", Exigencia::Opcional, "UF da consulta da inscrição estadual")
                      .Parametro("JSON", Exigencia::Obrigatorio, "Cabeçalhos e cookies do captcha (TCaptcha em JSON)")
                      .CorpoJson(EsquemaJson<TEmpresa>(Sentido::Entrada), "A empresa, com o certificado")
                      .Json(200, "A entidade encontrada", EsquemaJson<TEntidade>(Sentido::Saida))
                      .Texto(400, "Sem corpo", "Body não informado!")
                      .Json(400, "Falha: a mensagem com código 400", EsquemaJson<TMensagem>(Sentido::Saida))
                      .Exemplo(400, "Body não informado!"));
  rotas.Registrar("GET", "receitafederal", "consultareceitafederal", ConsultaReceitaFederal,
                  DescricaoRota("Abre a consulta do cartão CNPJ para o operador e devolve a entidade")
                      .Parametro("CNPJ", Exigencia::Obrigatorio, "CNPJ")
                      .Parametro("EMP_CERT", Exigencia::Obrigatorio, "A empresa (TEmpresa) em JSON")
                      .Parametro("EMPRESA", Exigencia::Opcional, "Código da empresa (não usado)")
                      .Json(200, "A entidade", EsquemaJson<TEntidade>(Sentido::Saida))
                      .FalhaTexto()
                      .Exemplo(400, "The input value is not a valid Object"));
}

}  // namespace zandrino
