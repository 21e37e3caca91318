#pragma once
#include <functional>
#include <memory>

namespace zandrino {

// Runs work asked for by request threads on the window's thread and makes the
// asking thread wait until it is done. Once closed (the window is going away)
// waiting and later callers are released at once, so a request never hangs on
// a window that will not answer.
class DespachoJanela {
 public:
  DespachoJanela();
  ~DespachoJanela();

  // Runs `acao` on the window's thread (at once when already there) and waits
  // for it. False when the window closed first: `acao` may still run later,
  // so it must keep whatever it writes alive by itself (shared_ptr).
  bool Executar(std::function<void()> acao);
  // Releases every waiting caller and refuses new ones.
  void Encerrar();
  bool Encerrado() const;

 private:
  struct Estado;
  std::shared_ptr<Estado> estado_;
};

}  // namespace zandrino
