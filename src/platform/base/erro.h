#pragma once
#include <stdexcept>
#include <string>

namespace zandrino {

// The system's error: carries the system's message and the call stack at the
// moment it was raised, so the error log can show where it came from.
class EZandrino : public std::runtime_error {
 public:
  explicit EZandrino(const std::string& mensagem);
  const std::string& Pilha() const { return pilha_; }

 private:
  std::string pilha_;
};

// Stack text of any error: the captured stack of an EZandrino, "empty" for
// errors raised without one (library errors).
std::string TextoPilha(const std::exception& erro);

// The current call stack as multi-line text.
std::string CapturarPilha();

}  // namespace zandrino
