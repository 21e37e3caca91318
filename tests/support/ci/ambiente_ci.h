#pragma once
#include <gtest/gtest.h>

#include <string>

namespace zandrino::teste {

// The failure message of a test that could not start an outside program it
// needs (cupsd, Chromium). Such a program is installed on purpose
// (scripts/install-deps.sh), so its absence is a fault of the machine and the
// test fails; it never skips.
inline std::string ProgramaAusente(const std::string& programa, const std::string& motivo) {
  return programa + " could not start (" + motivo + "); install it with scripts/install-deps.sh";
}

}  // namespace zandrino::teste
