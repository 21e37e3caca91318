#include "cfe/rotas_cfe.h"

#include "cfe/config_cfe.h"
#include "cfe/controller_cfe.h"
#include "cfe/modelo_cfe.h"
#include "host/core/programa.h"
#include "host/docs/descricao_rota.h"
#include "host/http/credenciais_servico.h"
#include "host/http/parametros_rota.h"
#include "host/json/resultado.h"
#include "host/log/log.h"
#include "host/settings/settings.h"
#include "host/web_api/conexao_rest.h"
#include "platform/base/erro.h"

namespace zandrino {
namespace {

constexpr const char* kFaltando = "Parametros em branco ou não informados: ";

// The failure answer of every /cfe route: the result envelope holding the
// request's TCFE and the message, status 400, logged with the request.
void Envelope(Requisicao& requisicao, Resposta& resposta, const std::string& mensagem, const TCFE& cfe) {
  TLog::SalvarLog(EZandrino(mensagem), &requisicao);
  TResultado<TCFE> resultado;
  resultado.FResultado = cfe;
  resultado.CarregaMensagem(400, mensagem);
  resposta.EnviarJson(resultado.RetornaJson(), 400);
}

std::string SemPrefixoJson(const std::string& corpo) {
  return corpo.rfind("JSON=", 0) == 0 ? corpo.substr(5) : corpo;
}

TCFE LerCFE(const std::string& texto) {
  TCFE cfe;
  if (!texto.empty()) DeJson(texto, cfe);
  return cfe;
}

// PUT with CFE/GERAR_TERMINAL "S": the terminal that holds the device issues.
void Encaminhar(Requisicao& requisicao, Resposta& resposta) {
  const std::string ini = CaminhoIni();
  const bool https = IguaisSemCaixa(LerIni("API_WEB", "USA_HTTPS", ini, "N"), "S");
  const std::string url = std::string(https ? "https" : "http") + "://" + LerIni("CFE", "IP_TERMINAL", ini, "") + ":" +
                          LerIni("CFE", "PORTA_TERMINAL", ini, "") + "/cfe/cfe?EMPRESA=" +
                          requisicao.Parametro("EMPRESA") + "&USUARIO=" + requisicao.Parametro("USUARIO");
  const CredenciaisServico credenciais = LerCredenciaisServico();
  TConexaoREST api(credenciais.usuario, credenciais.senha, "Basic");
  api.ConectaAPI(url, SemPrefixoJson(requisicao.corpo), {}, {}, TTipoRequisicao::Put, 5000);
  if (api.status() == 200)
    resposta.Enviar(api.response(), 200);
  else
    resposta.Enviar("Não foi possível gerar a CFE! Favor tentar novamente.", 400);
}

void RotaCFE(Requisicao& requisicao, Resposta& resposta) {
  CompletaParametros(requisicao.consulta, {"EMPRESA", "USUARIO", "CHAVE_CFE", "PARAMETRO", "EMPRESADAO"});
  TCFE cfe;
  if (requisicao.corpo.empty()) {
    Envelope(requisicao, resposta, std::string(kFaltando) + "JSON", cfe);
    return;
  }
  const std::string& verbo = requisicao.metodo;
  try {
    if (verbo == "PUT" && IguaisSemCaixa(LerIni("CFE", "GERAR_TERMINAL", CaminhoIni(), "N"), "S")) {
      Encaminhar(requisicao, resposta);
      return;
    }
    cfe = LerCFE(verbo == "GET" ? requisicao.Parametro("EMPRESADAO") : SemPrefixoJson(requisicao.corpo));
    TControllerCFE controlador(requisicao.Parametro("PARAMETRO"), cfe);
    if (verbo == "PUT" || verbo == "DELETE") controlador.ConsultarSAT();

    const std::string empresa = requisicao.Parametro("EMPRESA"), usuario = requisicao.Parametro("USUARIO");
    const bool carregar = verbo == "GET" || (verbo == "POST" && requisicao.Parametro("CARREGACONFIG") == "S");
    const std::vector<std::string> exigidos =
        verbo == "GET" || verbo == "POST" ? std::vector<std::string>{"EMPRESA"}
                                          : std::vector<std::string>{"EMPRESA", "USUARIO"};
    if (std::string faltando = ParametrosFaltando(requisicao, exigidos); !faltando.empty()) {
      Envelope(requisicao, resposta, faltando, cfe);
      return;
    }
    if (carregar) {
      TConfigCFE config;
      config.CarregaConfigCFE(ArquivoConfigCFE(empresa));
      resposta.EnviarJson(ParaTextoJson(config), 200);
    } else if (verbo == "POST") {
      const std::string arquivo = ArquivoConfigCFE(empresa);
      TConfigCFE config;
      // Keys the body leaves out keep their saved values.
      config.CarregaConfigCFE(arquivo);
      DeJson(SemPrefixoJson(requisicao.corpo), config);
      config.GravarConfigCFE(arquivo);
      resposta.Enviar("", 200);
    } else if (verbo == "PUT") {
      const std::string chave = requisicao.Parametro("CHAVE_CFE");
      resposta.Enviar(chave.empty() ? controlador.Gerar(empresa, usuario, requisicao.Parametro("PARAMETRO"))
                                    : controlador.Cancelar(empresa, usuario, chave),
                      200);
    } else {
      controlador.Excluir(empresa, usuario);
      resposta.Enviar("", 200);
    }
  } catch (const std::exception& erro) {
    Envelope(requisicao, resposta, erro.what(), cfe);
  }
}

// /cfe/cfelog and /cfe/gerastatus.
void RotaDispositivo(Requisicao& requisicao, Resposta& resposta, bool status) {
  CompletaParametros(requisicao.consulta, {"EMPRESA", "USUARIO", "PARAMETRO", "JSON"});
  TCFE cfe;
  try {
    cfe = LerCFE(SemPrefixoJson(requisicao.corpo));
    TControllerCFE controlador(requisicao.Parametro("PARAMETRO"), cfe);
    if (status) {
      resposta.Enviar(controlador.ConsultaStatusMFE(), 200);
    } else {
      controlador.GerarLog();
      resposta.Enviar("ok", 200);
    }
  } catch (const std::exception& erro) {
    Envelope(requisicao, resposta, erro.what(), cfe);
  }
}

// /cfe/enviapagamento and /cfe/confirmapagamento: the MFE card payments.
void RotaPagamento(Requisicao& requisicao, Resposta& resposta, bool confirmar) {
  CompletaParametros(requisicao.consulta, {"EMPRESA", "USUARIO", "MAQUINA_POS", "CODVENDA"});
  TCFE cfe;
  try {
    const std::string parametro = ParametroObrigatorio(requisicao, "PARAMETRO");
    const std::string corpo = SemPrefixoJson(requisicao.corpo);
    TPagamentoMFE pagamento;
    DeJson(corpo, pagamento);
    cfe = LerCFE(corpo);
    TControllerCFE controlador(parametro, cfe);
    if (confirmar)
      controlador.ConfirmaPagamento(pagamento);
    else
      controlador.GeraPagamentoMFE(pagamento);
    resposta.EnviarJson(ParaTextoJson(pagamento), 200);
  } catch (const std::exception& erro) {
    Envelope(requisicao, resposta, erro.what(), cfe);
  }
}

// Every /cfe answer on failure: the result envelope with the request's CF-e.
DescricaoRota DescricaoCFE(std::string resumo, bool comUsuario) {
  DescricaoRota d(std::move(resumo));
  d.Parametro("EMPRESA", Exigencia::Obrigatorio, "Código da empresa")
      .Parametro("USUARIO", comUsuario ? Exigencia::Obrigatorio : Exigencia::Opcional, "Usuário")
      .Parametro("PARAMETRO", Exigencia::Opcional, "Parâmetro do equipamento SAT/MFE")
      .CorpoTexto("O TCFE em JSON, ou o mesmo precedido de \"JSON=\"")
      .Json(400, "Falha: o envelope com o CF-e do pedido e a mensagem (código 400)",
            EsquemaJson<TResultado<TCFE>>(Sentido::Saida))
      .ExemploSoEsquema(400);
  return d;
}

DescricaoRota DescricaoCFEVerbo(const std::string& verbo) {
  if (verbo == "GET")
    return DescricaoCFE("Configuração do CF-e da empresa", false)
        .Parametro("EMPRESADAO", Exigencia::Opcional, "O TCFE em JSON (o corpo só precisa existir)")
        .Json(200, "A configuração", EsquemaJson<TConfigCFE>(Sentido::Saida));
  if (verbo == "POST")
    return DescricaoCFE("Grava a configuração do CF-e da empresa (as chaves ausentes ficam como estão)", false)
        .Parametro("CARREGACONFIG", Exigencia::Opcional, "S: só devolve a configuração gravada")
        .Texto(200, "Gravada (sem corpo)", "")
        .Json(200, "Com CARREGACONFIG S: a configuração", EsquemaJson<TConfigCFE>(Sentido::Saida));
  if (verbo == "PUT")
    return DescricaoCFE("Emite o CF-e da venda, ou cancela o último com CHAVE_CFE", true)
        .Parametro("CHAVE_CFE", Exigencia::Opcional, "Chave de 44 dígitos do CF-e a cancelar")
        .Texto(200, "O resultado da emissão ou do cancelamento (JSON em texto)");
  return DescricaoCFE("Exclui o CF-e do registro e avisa a retaguarda", true).Texto(200, "Feito (sem corpo)", "");
}

}  // namespace

void RegistrarRotasCFE(TabelaRotas& rotas) {
  for (const char* verbo : {"GET", "POST", "PUT", "DELETE"})
    rotas.Registrar(verbo, "cfe", "cfe", RotaCFE, DescricaoCFEVerbo(verbo));
  rotas.Registrar("DELETE", "cfe", "imprimir", RotaCFE, DescricaoCFEVerbo("DELETE"));
  rotas.Registrar("PUT", "cfe", "cfelog",
                  [](Requisicao& r, Resposta& s) { RotaDispositivo(r, s, false); },
                  DescricaoCFE("Grava o log do equipamento SAT/MFE", false).Texto(200, "Gravado", "ok"));
  rotas.Registrar("POST", "cfe", "gerastatus",
                  [](Requisicao& r, Resposta& s) { RotaDispositivo(r, s, true); },
                  DescricaoCFE("Acrescenta o estado operacional do SAT/MFE a status.log", false)
                      .Texto(200, "{\"caminho\": arquivo} em texto"));
  rotas.Registrar("POST", "cfe", "enviapagamento",
                  [](Requisicao& r, Resposta& s) { RotaPagamento(r, s, false); },
                  DescricaoCFE("Envia um pagamento com cartão ao MFE", false)
                      .Parametro("MAQUINA_POS", Exigencia::Opcional, "Máquina POS")
                      .Parametro("CODVENDA", Exigencia::Opcional, "Código da venda")
                      .Json(200, "O pagamento com o que o MFE devolveu", EsquemaJson<TPagamentoMFE>(Sentido::Saida)));
  rotas.Registrar("POST", "cfe", "confirmapagamento",
                  [](Requisicao& r, Resposta& s) { RotaPagamento(r, s, true); },
                  DescricaoCFE("Confirma no MFE um pagamento com cartão", false)
                      .Parametro("MAQUINA_POS", Exigencia::Opcional, "Máquina POS")
                      .Parametro("CODVENDA", Exigencia::Opcional, "Código da venda")
                      .Json(200, "O pagamento confirmado", EsquemaJson<TPagamentoMFE>(Sentido::Saida)));
  // A sale with its items (the CF-e layout takes up to 500).
  for (const char* verbo : {"POST", "PUT"}) rotas.DefinirLimiteCorpo(verbo, "cfe", "cfe", 2 << 20);
}

}  // namespace zandrino
