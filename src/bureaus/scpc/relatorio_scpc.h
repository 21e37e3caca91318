#pragma once
#include <string>

#include "bureaus/scpc/tipos_cdl.h"

namespace zandrino::scpc {

// The plain-text report of a ConsultarSCPC answer for the web page: one line
// per entry, joined with CR LF; absent parts produce nothing.
std::string RelatorioSCPC(const Resposta2& resposta);

}  // namespace zandrino::scpc
