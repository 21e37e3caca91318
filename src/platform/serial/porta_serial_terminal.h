#pragma once
#include <memory>

#include "platform/serial/porta_serial.h"

namespace zandrino {

// The port through the terminal interface (termios and poll) on a device
// that is a terminal; libserialport's fallback. Raises ESerial.
std::unique_ptr<PortaSerial> AbrirPortaTerminal(const ConfiguracaoSerial& configuracao);

}  // namespace zandrino
