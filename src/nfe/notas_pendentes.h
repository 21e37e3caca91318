#pragma once
// Notes sent to SEFAZ whose outcome is still unknown (a time-out, a lost
// answer, a crash mid-call) are asked about and settled.
#include <string>

namespace zandrino {

// Settles up to `maximo` keys of the journal whose outcome is unknown, each
// with the company set-up it was sent with; `exceto` (the key the request is
// dealing with itself) is left alone. Never raises: what fails is logged and
// tried again later.
void AcertarNotasPendentes(const std::string& exceto = "", int maximo = 10);

}  // namespace zandrino
