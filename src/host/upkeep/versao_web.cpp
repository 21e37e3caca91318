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
// Created on the first report and kept for the life of the process.
std::unique_ptr<TConexao>& ParametrosConexao() {
  static std::unique_ptr<TConexao> conexao;
  return conexao;
}
std::mutex guarda;
}  // namespace

void TControllerVersaoWeb::SalvarAgora() {
  try {
    std::lock_guard lock(guarda);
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

void TControllerVersaoWeb::Salvar() { std::thread([] { SalvarAgora(); }).detach(); }

}  // namespace zandrino
