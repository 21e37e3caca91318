#pragma once

#include <functional>
#include <memory>

#include "tef/aviso_tef.h"

namespace zandrino {

// Where the TEF controller's message windows come from (the desktop window's
// when it runs; none means the controller's own headless ones).
void DefinirFonteAvisoTEF(std::function<std::shared_ptr<IAvisoTEF>()> fonte);

// The shared device controllers of the process, prepared at every press of
// the listen switch: the one coupon controller is created on the first press
// (from the ECF section of the settings); the TEF controller is created anew
// on every press when a manager is configured (section TEF), printing its
// receipts on the fiscal printer unless the ECF model is "Nenhum".
void PrepararControladores();
// Close: closes the devices and drops the controllers once the checkout is free;
// false when a request kept it busy for 2 s (the devices are left as they are).
bool LiberarControladores();

// The resend of cancelled sales: a background thread that, once enabled (by
// the first coupon or manual card sale), sends the cancelled-sale files every
// 3000 ms. Start once at start-up; stop before the process ends.
void IniciarReenvioCanceladas();
void PararReenvioCanceladas();

}  // namespace zandrino
