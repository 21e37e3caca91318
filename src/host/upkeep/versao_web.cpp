#include "host/upkeep/versao_web.h"

#include <memory>
#include <mutex>
#include <thread>

#include "host/core/estado_processo.h"
#include "host/core/programa.h"
#include "host/core/versao.h"
#include "host/settings/conexao.h"
#include "host/web_api/conexao_rest.h"

namespace zandrino {
namespace {
// Created on the first report and kept for the life of the process. Never
// destroyed, like the report's own thread below: a report still waiting for
// the web API when the process exits touches nothing freed.
std::unique_ptr<TConexao>& ParametrosConexao() {
  static auto* conexao = new std::unique_ptr<TConexao>();
  return *conexao;
}
std::mutex& Guarda() {
  static auto* guarda = new std::mutex();
  return *guarda;
}
}  // namespace

void TControllerVersaoWeb::SalvarAgora() {
  try {
    std::lock_guard lock(Guarda());
    if (!ParametrosConexao()) ParametrosConexao() = std::make_unique<TConexao>();
    if (RodandoEmDepurador() || !ParametrosConexao()->EnviarVersao() ||
        EstadoProcesso::Instancia().ServidorAPIWeb().empty())
      return;
    TConexaoREST conexao;
    conexao.ConectaAPI(
        EnderecoAPIWeb(std::string("/quelmar/versaoweb/v1/versaoweb?TIPO=ZANDRINO&VERSAO_WEB=") +
                       VersaoPrograma),
        "", {}, {}, TTipoRequisicao::Post, 5000);
  } catch (...) {
  }
}

void TControllerVersaoWeb::Salvar() {
  // One report per process, on the thread of a process-long owner.
  static auto* relatorio = new std::thread([] { SalvarAgora(); });
  (void)relatorio;
}

}  // namespace zandrino
