#include "host/upkeep/versao_web.h"

#include <chrono>
#include <condition_variable>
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

// Whether the background report runs, for the close sequence to wait on.
struct Andamento {
  std::mutex guarda;
  std::condition_variable fim;
  bool rodando = false;
};
Andamento& AndamentoRelatorio() {
  static auto* andamento = new Andamento();
  return *andamento;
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
  static auto* relatorio = [] {
    auto& andamento = AndamentoRelatorio();
    {
      std::lock_guard lock(andamento.guarda);
      andamento.rodando = true;
    }
    return new std::thread([&andamento] {
      SalvarAgora();
      std::lock_guard lock(andamento.guarda);
      andamento.rodando = false;
      andamento.fim.notify_all();
    });
  }();
  (void)relatorio;
}

bool TControllerVersaoWeb::Aguardar(int timeoutMs) {
  auto& andamento = AndamentoRelatorio();
  std::unique_lock lock(andamento.guarda);
  return andamento.fim.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !andamento.rodando; });
}

}  // namespace zandrino
