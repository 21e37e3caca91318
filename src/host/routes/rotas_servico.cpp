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
  rotas.Registrar("GET", "conexao", "conexao", Conexao);
  rotas.Registrar("POST", "atualizador", "salvaemplogada", SalvaEmpLogada);
}

}  // namespace zandrino
