#pragma once

namespace zandrino {

// Reports this program's version to the web API, once per process, on a
// background thread (silent on every failure).
class TControllerVersaoWeb {
 public:
  static void Salvar();
  // The same, on the calling thread (tests).
  static void SalvarAgora();
};

}  // namespace zandrino
