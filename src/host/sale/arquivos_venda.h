#pragma once
#include <functional>
#include <string>

namespace zandrino {

// Writes a finished sale's answer as VENDA_<DDMMYYYYHHNNSS>.json in the ECF
// integration folder; two sales finished in the same second keep both files
// ("_2", "_3", ... before ".json"). Raises EZandrino when it cannot write.
void GravarVenda(const std::string& json);

// The periodic resend of cancelled sales is owned by the process; routes only
// ask for it to be switched on (the first coupon or manual card sale does).
void DefinirHabilitarReenvio(std::function<void()> habilitar);
void HabilitarReenvioCanceladas();

}  // namespace zandrino
