#include "host/routes/rotas_servico.h"

#include "host/http/parametros_rota.h"
#include "host/settings/settings.h"

namespace zandrino {
namespace {

// The back office's "is the local service up?" probe.
void Conexao(Requisicao& requisicao, Resposta& resposta) {
  ExecutarProtegido(requisicao, resposta, [&] { resposta.Enviar("ok"); }, "Erro ao verificar conexao");
}

// Remembers the company logged in on the back office, for the updater.
void SalvaEmpLogada(Requisicao& requisicao, Resposta& resposta) {
  ExecutarProtegido(requisicao, resposta, [&] {
    GravarIni("ATUALIZADOR", "EMP_UTILIZADA", ParametroObrigatorio(requisicao, "EMPRESA_LOGADA"),
              CaminhoIni());
    resposta.Enviar("ok");
  });
}

}  // namespace

void RegistrarRotasServico(TabelaRotas& rotas) {
  rotas.Registrar("GET", "conexao", "conexao", Conexao,
                  DescricaoRota("Confirma que o serviço local está no ar")
                      .Detalhe("A página da retaguarda chama esta rota para saber se o serviço responde.")
                      .Texto(200, "Serviço no ar", "ok")
                      .Texto(400, "Falha inesperada", "Erro ao verificar conexao")
                      .Exemplo(200, "ok"));
  rotas.Registrar("POST", "atualizador", "salvaemplogada", SalvaEmpLogada,
                  DescricaoRota("Guarda a empresa logada na retaguarda, para o atualizador")
                      .Parametro("EMPRESA_LOGADA", Exigencia::Obrigatorio, "Código da empresa logada")
                      .Texto(200, "Gravado em ATUALIZADOR/EMP_UTILIZADA", "ok")
                      .FalhaTexto("Parâmetro ausente (\"Item not found\") ou falha ao gravar o arquivo de configuração")
                      .Exemplo(200, "ok", "EMPRESA_LOGADA=7"));
}

}  // namespace zandrino
