// Included ahead of every source file of src/ (see the top CMakeLists.txt).
// A stream writes a double in the C locale's format, which the settings
// window has set to the desktop's (pt_BR: "12,50"); inside our namespace,
// streaming a floating-point value does not compile. Numbers become text
// through platform/base/numeros.h.
#pragma once
#ifdef __cplusplus
#include <iosfwd>

namespace zandrino {
std::ostream& operator<<(std::ostream&, float) = delete;
std::ostream& operator<<(std::ostream&, double) = delete;
std::ostream& operator<<(std::ostream&, long double) = delete;
std::istream& operator>>(std::istream&, float&) = delete;
std::istream& operator>>(std::istream&, double&) = delete;
std::istream& operator>>(std::istream&, long double&) = delete;
}  // namespace zandrino
#endif
