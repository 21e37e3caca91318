#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include <httplib.h>

namespace zandrino {

// Serves every connection on a thread of its own. A fixed pool would let
// idle keep-alive connections of browsers, or handlers that wait for an
// operator or a device, hold every worker and stall new requests; here a
// new connection always gets a thread, up to `limite` at once (beyond it,
// connections wait for a free thread).
class FilaPorConexao : public httplib::TaskQueue {
 public:
  explicit FilaPorConexao(int limite) : limite_(limite) {}
  void enqueue(std::function<void()> tarefa) override;
  void shutdown() override;

 private:
  void Rodar(std::function<void()> tarefa);

  std::mutex guarda_;
  std::condition_variable terminou_;
  std::deque<std::function<void()>> esperando_;
  int ativas_ = 0;
  int limite_;
};

}  // namespace zandrino
