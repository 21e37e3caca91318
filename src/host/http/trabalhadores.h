#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

namespace zandrino {

// The threads that run request handlers. Handlers may block for a long time
// (an operator's window, a device, the TEF manager), so each running handler
// keeps a thread of its own: a new thread starts whenever none is free, up to
// `limite` at once (further work waits in order). Threads left idle end after
// a while. Connections waiting for bytes never come here.
class Trabalhadores {
 public:
  explicit Trabalhadores(size_t limite, std::chrono::milliseconds ociosidade = std::chrono::seconds(30));
  // Lets idle threads go; running work is not waited for: a handler blocked
  // on a device must not hold the program's exit. It finishes on its own,
  // holding only the state it captured.
  ~Trabalhadores();
  Trabalhadores(const Trabalhadores&) = delete;
  Trabalhadores& operator=(const Trabalhadores&) = delete;

  void Executar(std::function<void()> tarefa);
  // Waits until no work runs or waits, for at most `limite`; true when idle.
  bool AguardarOcioso(std::chrono::milliseconds limite);
  // Threads alive now (running or idle).
  size_t Vivos() const;

  struct Estado;  // shared with the threads, which may outlive this object

 private:
  std::shared_ptr<Estado> estado_;
};

}  // namespace zandrino
