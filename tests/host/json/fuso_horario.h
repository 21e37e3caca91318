#pragma once
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace zandrino::teste {

// Runs the process in another time zone while alive, as a shop machine in
// that zone would.
class FusoHorario {
 public:
  explicit FusoHorario(const char* zona) {
    if (const char* atual = std::getenv("TZ")) anterior_ = atual;
    setenv("TZ", zona, 1);
    tzset();
  }
  ~FusoHorario() {
    if (anterior_)
      setenv("TZ", anterior_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  FusoHorario(const FusoHorario&) = delete;
  FusoHorario& operator=(const FusoHorario&) = delete;

 private:
  std::optional<std::string> anterior_;
};

inline constexpr const char* kFusos[] = {"UTC", "America/Sao_Paulo", "Asia/Tokyo",
                                         "Pacific/Kiritimati"};

}  // namespace zandrino::teste
