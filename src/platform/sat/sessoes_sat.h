#pragma once
#include <string>

namespace zandrino {

// Session numbers of one device: 6 digits, random, none of the last 100
// reused (ER SAT 6.1: every call carries a session number that the device
// must not have seen recently). The last 100 are kept in a file, so a
// restart does not reuse them either.
class SessoesSAT {
 public:
  static constexpr int kGuardadas = 100;
  explicit SessoesSAT(std::string arquivo) : arquivo_(std::move(arquivo)) {}
  // A new number, recorded before it is returned. Safe across threads of
  // this process for the same file.
  int Nova();

 private:
  std::string arquivo_;
};

}  // namespace zandrino
