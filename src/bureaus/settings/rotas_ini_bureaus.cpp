#include "bureaus/settings/rotas_ini_bureaus.h"

#include "bureaus/settings/ini_boavista_scpc.h"
#include "host/docs/descricao_rota.h"
#include "host/http/parametros_rota.h"
#include "host/json/mensagem.h"

namespace zandrino {
namespace {

// The parameter check only: with EMPRESA present nothing is loaded and the
// answer stays empty.
void SerasaIni(Requisicao& requisicao, Resposta& resposta) {
  std::string faltando = ParametrosFaltando(requisicao, {"EMPRESA"});
  if (!faltando.empty()) resposta.Enviar(TMensagem::CarregaMensagem(400, faltando, ""), 400);
}

// The CDL settings for the back office. The password is never sent back:
// the answer shows whether one is set, not what it is.
void BoaVistaIni(Requisicao& requisicao, Resposta& resposta) {
  ExecutarProtegido(requisicao, resposta, [&] {
    TIniBoaVistaSCPC ini = RetornaIni();
    if (!ini.FbvcdlSenha.empty()) ini.FbvcdlSenha = "******";
    resposta.Enviar(TMensagem::CarregaMensagem(200, ParaTextoJson(ini), ""), 200);
  });
}

}  // namespace

void RegistrarRotasIniBureaus(TabelaRotas& rotas) {
  rotas.Registrar("GET", "serasa", "ini", SerasaIni,
                  DescricaoRota("Confere o parâmetro EMPRESA das configurações Serasa")
                      .Parametro("EMPRESA", Exigencia::Obrigatorio, "Código da empresa")
                      .Texto(200, "EMPRESA presente (sem corpo)", "")
                      .TextoJson(400, "EMPRESA ausente: a mensagem com código 400", EsquemaJson<TMensagem>(Sentido::Saida))
                      .Exemplo(400, TMensagem::CarregaMensagem(400, TextoFaltamParametros({"EMPRESA"}), "")));
  rotas.Registrar("GET", "boavista", "ini", BoaVistaIni,
                  DescricaoRota("Configurações do CDL (Boa Vista SCPC), com a senha mascarada")
                      .TextoJson(200, "A mensagem (código 200) com as configurações em JSON no texto",
                                 EsquemaJson<TMensagem>(Sentido::Saida))
                      .FalhaTexto()
                      .ExemploSoEsquema(200));
}

}  // namespace zandrino
