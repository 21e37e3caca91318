#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace zandrino::teste {

// True when the suite runs in continuous integration (CI=true, as the CI
// runners set it). There every outside program a test needs (cupsd,
// Chromium) is installed on purpose, so its absence is a fault of the
// machine that must show as a failure, never as a quiet skip.
inline bool EmIntegracaoContinua() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

// The message for a test that cannot start an outside program: the failure
// text under CI, the skip text elsewhere. Use it as
//   if (EmIntegracaoContinua()) FAIL() << ProgramaAusente(...);
//   GTEST_SKIP() << ProgramaAusente(...);
inline std::string ProgramaAusente(const std::string& programa, const std::string& motivo) {
  return programa + " could not start (" + motivo + ")" +
         (EmIntegracaoContinua() ? "; CI=true: install it (scripts/install-deps.sh)" : "; skipped outside CI");
}

}  // namespace zandrino::teste
