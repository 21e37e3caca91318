#pragma once
#include <chrono>
#include <mutex>
#include <utility>

namespace zandrino {

// The shop's checkout: the fiscal printer and the TEF manager serve one whole
// operation at a time (a coupon from its first item to its last card
// confirmation, a manual card sale, a card cancellation, an administrative
// call, a reading). Routes hand their operation to the owner; what the
// operation produced comes back as its return value, never through state
// that another request could read or change afterwards.
class Caixa {
 public:
  static Caixa& Processo();

  // Runs `operacao` alone and answers what it answered; an operation run from
  // inside another (a coupon's card payment) joins it instead of waiting.
  template <class Operacao>
  decltype(auto) Executar(Operacao&& operacao) {
    std::lock_guard vez(vez_);
    return std::forward<Operacao>(operacao)();
  }

  // Runs `operacao` once the checkout is free, waiting at most `limite`;
  // false when it stayed busy (the close sequence does not wait for a
  // request that waits on a device or on the operator).
  template <class Operacao>
  bool ExecutarEm(std::chrono::milliseconds limite, Operacao&& operacao) {
    std::unique_lock vez(vez_, limite);
    if (!vez.owns_lock()) return false;
    std::forward<Operacao>(operacao)();
    return true;
  }

  // Runs `operacao` only when the checkout is free at once; false otherwise.
  template <class Operacao>
  bool ExecutarSeLivre(Operacao&& operacao) {
    std::unique_lock vez(vez_, std::try_to_lock);
    if (!vez.owns_lock()) return false;
    std::forward<Operacao>(operacao)();
    return true;
  }

 private:
  std::recursive_timed_mutex vez_;
};

}  // namespace zandrino
