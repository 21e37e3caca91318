#pragma once
#include <string>

namespace zandrino {

// `valor` as a double-quoted JavaScript string literal that evaluates to
// exactly `valor` (UTF-8 kept): quotes, backslashes, line breaks, control
// characters and U+2028/U+2029 are escaped, and "<" becomes \x3C so the text
// can never close a <script> element it ends up inside. Scripts typed into
// portal pages carry credentials and documents only through this.
std::string LiteralJavaScript(const std::string& valor);

}  // namespace zandrino
