/*
 * Queues work on the application's thread and blocks the asking thread until that work is done or
 * the dispatcher is closed. Waiters share one mutex and one condition variable, while a flag per
 * request tells each whether its own work ran.
 */
#include "gui/despacho_janela.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <condition_variable>
#include <mutex>

namespace zandrino {

struct DespachoJanela::Estado {
  std::mutex guarda;
  std::condition_variable sinal;
  bool encerrado = false;
};

namespace {
struct Pedido {
  bool feito = false;
};
}  // namespace

DespachoJanela::DespachoJanela() : estado_(std::make_shared<Estado>()) {}

DespachoJanela::~DespachoJanela() { Encerrar(); }

bool DespachoJanela::Executar(std::function<void()> acao) {
  auto* aplicacao = QCoreApplication::instance();
  if (!aplicacao) return false;
  if (QThread::currentThread() == aplicacao->thread()) {
    // The window's own thread (close sequence, start checks): no hop needed,
    // and waiting here would block the very loop that must run the work.
    if (Encerrado()) return false;
    acao();
    return true;
  }
  // The copy keeps the mutex and the signal alive for the waiter and the queued call even if this
  // object is destroyed meanwhile.
  auto estado = estado_;
  auto pedido = std::make_shared<Pedido>();
  {
    std::lock_guard lock(estado->guarda);
    if (estado->encerrado) return false;
  }
  QMetaObject::invokeMethod(
      aplicacao,
      [estado, pedido, acao = std::move(acao)] {
        {
          std::lock_guard lock(estado->guarda);
          if (estado->encerrado) return;
        }
        // Runs without the lock, so other requests and Encerrar are not held up by a long action.
        acao();
        std::lock_guard lock(estado->guarda);
        pedido->feito = true;
        estado->sinal.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock lock(estado->guarda);
  estado->sinal.wait(lock, [&] { return pedido->feito || estado->encerrado; });
  // False means the wait ended through Encerrar before the action had finished.
  return pedido->feito;
}

void DespachoJanela::Encerrar() {
  std::lock_guard lock(estado_->guarda);
  estado_->encerrado = true;
  estado_->sinal.notify_all();
}

bool DespachoJanela::Encerrado() const {
  std::lock_guard lock(estado_->guarda);
  return estado_->encerrado;
}

}  // namespace zandrino
