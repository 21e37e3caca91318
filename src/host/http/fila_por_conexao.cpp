#include "host/http/fila_por_conexao.h"

#include <thread>

namespace zandrino {

void FilaPorConexao::enqueue(std::function<void()> tarefa) {
  std::lock_guard lock(guarda_);
  if (ativas_ >= limite_) {
    esperando_.push_back(std::move(tarefa));
    return;
  }
  ++ativas_;
  std::thread([this, tarefa = std::move(tarefa)]() mutable { Rodar(std::move(tarefa)); }).detach();
}

void FilaPorConexao::Rodar(std::function<void()> tarefa) {
  for (;;) {
    tarefa();
    std::lock_guard lock(guarda_);
    if (esperando_.empty()) {
      --ativas_;
      terminou_.notify_all();
      return;
    }
    tarefa = std::move(esperando_.front());
    esperando_.pop_front();
  }
}

void FilaPorConexao::shutdown() {
  std::unique_lock lock(guarda_);
  terminou_.wait(lock, [this] { return ativas_ == 0; });
}

}  // namespace zandrino
