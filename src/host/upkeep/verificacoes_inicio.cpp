#include "host/upkeep/verificacoes_inicio.h"

#include "host/core/programa.h"
#include "host/core/versao.h"
#include "host/log/log.h"
#include "host/operator/operador.h"
#include "host/settings/settings.h"
#include "host/web_api/conexao_rest.h"
#include "platform/process/processos.h"

namespace zandrino {
namespace {

constexpr int TempoLimiteMs = 20000;
constexpr int MaximoTentativas = 3;

bool WebApiSaudavel() {
  TConexaoREST conexao;
  conexao.ConectaAPI(EnderecoAPIWeb("/healthcheckdatabase"), "", {}, {}, TTipoRequisicao::Get,
                     TempoLimiteMs);
  return conexao.status() == 200;
}

void GarantirChave(const std::string& chave, const std::string& padrao) {
  const std::string ini = CaminhoIni();
  // A sentinel tells "missing" from "present but empty".
  const std::string ausente = "\x01";
  if (LerIni("ATUALIZADOR", chave, ini, ausente) == ausente) GravarIni("ATUALIZADOR", chave, padrao, ini);
}

int Tentativas() {
  try {
    return std::stoi(LerIni("ATUALIZADOR", "TENTATIVAS", CaminhoIni(), "0"));
  } catch (...) {
    return 0;
  }
}

void IniciarAtualizador(const std::string& versaoExigida) {
  OpcoesProcesso opcoes;
  opcoes.pastaTrabalho = PastaPrograma();
  opcoes.espera = EsperaProcesso::NaoAguardar;
  // The required version is the updater's whole parameter, one argument.
  ExecutarPrograma(PastaPrograma() + "AtualizaZandrino", {versaoExigida}, opcoes);
}

void VerificarVersao(const std::function<void()>& encerrar) {
  const std::string ini = CaminhoIni();
  int tentativas = Tentativas();
  TConexaoREST conexao;
  conexao.ConectaAPI(EnderecoAPIWeb("/quelmar/funcoes/v1/buscaversaoapiweb?"), "", {}, {},
                     TTipoRequisicao::Get, TempoLimiteMs);
  const std::string exigida = conexao.response();
  if (exigida == VersaoPrograma) {
    GravarIni("ATUALIZADOR", "TENTATIVAS", "0", ini);
    return;
  }
  if (tentativas >= MaximoTentativas) {
    GravarIni("ATUALIZADOR", "TENTATIVAS", "0", ini);
    Operador().Informar("Zandrino",
                        "Não foi possível atualizar a Zandrino automaticamente! Por favor, entre em "
                        "contato com o suporte da Quelmar para atualizar manualmente e verificar. "
                        "Nãoo é possível continuar.");
    TLog::enviarErroDataDog("Não foi possível atualizar a Zandrino.", EmpresaUtilizada(), "");
    if (encerrar) encerrar();
    return;
  }
  GravarIni("ATUALIZADOR", "TENTATIVAS", std::to_string(tentativas + 1), ini);
  IniciarAtualizador(exigida);
}

}  // namespace

std::string EmpresaUtilizada() { return LerIni("ATUALIZADOR", "EMP_UTILIZADA", CaminhoIni(), ""); }

bool VerificacoesInicio(const std::string& legendaBotao, const std::function<void()>& encerrar) {
  if (legendaBotao == "Iniciar Escuta" && !WebApiSaudavel()) {
    Operador().Informar("Zandrino",
                        "Campo Endereço APIWeb informado incorretamente, verifique. A escuta não será "
                        "iniciada!");
    return false;
  }
  try {
    GarantirChave("VERSAO_ATUALIZADOR", "");
    GarantirChave("EMP_UTILIZADA", "");
    GarantirChave("TENTATIVAS", "0");
    VerificarVersao(encerrar);
  } catch (...) {
    // The version check never stops the service from starting.
  }
  return true;
}

}  // namespace zandrino
