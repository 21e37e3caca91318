#pragma once
#include <string>

namespace zandrino {

// The service manager's readiness protocol (systemd, Type=notify). Both
// calls do nothing when no manager waits for them (no NOTIFY_SOCKET), so a
// program started by hand or by the desktop is not concerned.

// The service listens: READY=1, with `estado` (where it listens) as the
// status line `systemctl status` shows.
void NotificarServicoPronto(const std::string& estado);

// The close sequence has begun (SIGTERM, SIGINT or the window's close):
// STOPPING=1, so the manager waits for the end instead of reading an exit.
void NotificarServicoEncerrando();

}  // namespace zandrino
