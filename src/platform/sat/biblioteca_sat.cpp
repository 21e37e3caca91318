#include "platform/sat/biblioteca_sat.h"

#include <dlfcn.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/base/erro.h"
#include "platform/sat/resposta_sat.h"

namespace zandrino {

BibliotecaSAT::BibliotecaSAT(std::string caminho) : caminho_(std::move(caminho)) {
  if (caminho_.empty()) throw EZandrino("Biblioteca do SAT não configurada (CFE/DLLSAT)");
  handle_ = dlopen(caminho_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* motivo = dlerror();
    throw EZandrino("Não foi possível carregar a biblioteca do SAT " + caminho_ + ": " +
                    (motivo ? motivo : "motivo desconhecido"));
  }
}

void* BibliotecaSAT::Funcao(const char* nome) const {
  dlerror();
  void* funcao = dlsym(handle_, nome);
  if (!funcao) throw EZandrino("A biblioteca do SAT " + caminho_ + " não tem a função " + nome);
  return funcao;
}

std::vector<std::string> BibliotecaSAT::FuncoesAusentes() const {
  std::vector<std::string> ausentes;
  for (const auto& nome : FuncoesNecessariasSAT()) {
    dlerror();
    if (!dlsym(handle_, nome.c_str())) ausentes.push_back(nome);
  }
  return ausentes;
}

const std::vector<std::string>& FuncoesNecessariasSAT() {
  static const std::vector<std::string> nomes = [] {
    std::vector<std::string> lista;
    for (int codigo = static_cast<int>(FuncaoSAT::AtivarSAT);
         codigo <= static_cast<int>(FuncaoSAT::ConsultarUltimaSessaoFiscal); ++codigo)
      lista.emplace_back(NomeFuncaoSAT(static_cast<FuncaoSAT>(codigo)));
    return lista;
  }();
  return nomes;
}

namespace {

struct Tarefa {
  DispositivoSAT::Chamada chamada;
  std::string funcao;
  bool comecou = false;
  bool terminou = false;
  bool abandonada = false;
  std::string resposta;
  std::exception_ptr erro;
};

}  // namespace

struct DispositivoSAT::Estado {
  std::string caminho;
  std::mutex guarda;
  std::condition_variable mudou;
  std::deque<std::shared_ptr<Tarefa>> fila;
  std::unique_ptr<BibliotecaSAT> biblioteca;  // loaded on the device thread at first need

  void Laco() {
    while (true) {
      std::shared_ptr<Tarefa> tarefa;
      {
        std::unique_lock trava(guarda);
        mudou.wait(trava, [&] { return !fila.empty(); });
        tarefa = fila.front();
        fila.pop_front();
        if (tarefa->abandonada) continue;
        tarefa->comecou = true;
      }
      std::string resposta;
      std::exception_ptr erro;
      try {
        if (!biblioteca) biblioteca = std::make_unique<BibliotecaSAT>(caminho);
        resposta = tarefa->chamada(*biblioteca);
      } catch (...) {
        erro = std::current_exception();
      }
      {
        std::lock_guard trava(guarda);
        tarefa->resposta = std::move(resposta);
        tarefa->erro = erro;
        tarefa->terminou = true;
      }
      mudou.notify_all();
    }
  }
};

DispositivoSAT::DispositivoSAT(std::string caminho) : estado_(new Estado) {
  estado_->caminho = std::move(caminho);
  // The thread serves the device until the process ends; a library call that
  // never returns must not hold up the end of the process, so nothing joins it.
  std::thread([estado = estado_] { estado->Laco(); }).detach();
}

DispositivoSAT& DispositivoSAT::Do(const std::string& caminhoBiblioteca) {
  static std::mutex guarda;
  static auto* dispositivos = new std::map<std::string, DispositivoSAT*>;
  std::lock_guard trava(guarda);
  auto& d = (*dispositivos)[caminhoBiblioteca];
  if (!d) d = new DispositivoSAT(caminhoBiblioteca);
  return *d;
}

std::string DispositivoSAT::Executar(const char* funcao, const Chamada& chamada,
                                      std::chrono::milliseconds limite) {
  auto tarefa = std::make_shared<Tarefa>();
  tarefa->chamada = chamada;
  tarefa->funcao = funcao;
  std::unique_lock trava(estado_->guarda);
  estado_->fila.push_back(tarefa);
  estado_->mudou.notify_all();
  if (!estado_->mudou.wait_for(trava, limite, [&] { return tarefa->terminou; })) {
    tarefa->abandonada = true;
    const auto segundos = std::chrono::duration_cast<std::chrono::seconds>(limite).count();
    throw EZandrino("O SAT não respondeu em " + std::to_string(segundos) + " s (" + funcao + ", " +
                    estado_->caminho + ")");
  }
  if (tarefa->erro) std::rethrow_exception(tarefa->erro);
  return tarefa->resposta;
}

}  // namespace zandrino
