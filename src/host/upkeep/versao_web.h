#pragma once

namespace zandrino {

// Reports this program's version to the web API, once per process, on a
// background thread (silent on every failure).
class TControllerVersaoWeb {
 public:
  static void Salvar();
  // The same, on the calling thread (tests).
  static void SalvarAgora();
  // Waits (up to the given time) until a report started by Salvar has
  // ended; true when none is running. The close sequence waits for it: the
  // process's exit frees the crypto library the report's token still uses.
  static bool Aguardar(int timeoutMs);
};

}  // namespace zandrino
