#include "host/http/trabalhadores.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace zandrino {

struct Trabalhadores::Estado {
  std::mutex guarda;
  std::condition_variable trabalho;
  std::condition_variable mudou;
  std::deque<std::function<void()>> fila;
  size_t limite = 0;
  std::chrono::milliseconds ociosidade{0};
  size_t vivos = 0;
  size_t ociosos = 0;
  size_t ocupados = 0;
  bool encerrar = false;
};

namespace {

void Laco(std::shared_ptr<Trabalhadores::Estado> estado) {
  std::unique_lock lock(estado->guarda);
  for (;;) {
    if (!estado->fila.empty()) {
      auto tarefa = std::move(estado->fila.front());
      estado->fila.pop_front();
      ++estado->ocupados;
      lock.unlock();
      try {
        tarefa();
      } catch (...) {
        // A task answers its own errors; nothing may end this thread early.
      }
      tarefa = nullptr;  // what the task captured goes before the count drops
      lock.lock();
      --estado->ocupados;
      if (estado->ocupados == 0 && estado->fila.empty()) estado->mudou.notify_all();
      continue;
    }
    if (estado->encerrar) break;
    ++estado->ociosos;
    auto resultado = estado->trabalho.wait_for(lock, estado->ociosidade);
    --estado->ociosos;
    if (resultado == std::cv_status::timeout && estado->fila.empty()) break;
  }
  --estado->vivos;
  estado->mudou.notify_all();
}

}  // namespace

Trabalhadores::Trabalhadores(size_t limite, std::chrono::milliseconds ociosidade)
    : estado_(std::make_shared<Estado>()) {
  estado_->limite = limite;
  estado_->ociosidade = ociosidade;
}

Trabalhadores::~Trabalhadores() {
  std::unique_lock lock(estado_->guarda);
  estado_->encerrar = true;
  estado_->trabalho.notify_all();
  // Idle threads leave at once; a busy one is not waited for (the server's
  // stop already gave it its time).
  estado_->mudou.wait_for(lock, std::chrono::seconds(1), [this] { return estado_->vivos == estado_->ocupados; });
}

void Trabalhadores::Executar(std::function<void()> tarefa) {
  std::lock_guard lock(estado_->guarda);
  estado_->fila.push_back(std::move(tarefa));
  if (estado_->ociosos >= estado_->fila.size()) {
    estado_->trabalho.notify_one();
  } else if (estado_->vivos < estado_->limite) {
    ++estado_->vivos;
    // Detached on purpose: the thread holds the shared state, never this
    // object, so a handler still blocked at exit touches nothing freed.
    std::thread(Laco, estado_).detach();
  }
}

bool Trabalhadores::AguardarOcioso(std::chrono::milliseconds limite) {
  std::unique_lock lock(estado_->guarda);
  return estado_->mudou.wait_for(lock, limite,
                                 [this] { return estado_->ocupados == 0 && estado_->fila.empty(); });
}

size_t Trabalhadores::Vivos() const {
  std::lock_guard lock(estado_->guarda);
  return estado_->vivos;
}

}  // namespace zandrino
