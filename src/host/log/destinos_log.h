#pragma once
#include <memory>

#include "platform/event_log/registro_eventos.h"

namespace zandrino {

// Where error entries go: the system log by default; tests swap in a
// capturing one.
void DefinirRegistroEventos(std::shared_ptr<IRegistroEventos> registro);
std::shared_ptr<IRegistroEventos> RegistroEventosAtual();

// Waits (up to the given time) until every queued Datadog record was sent;
// for tests and for an orderly exit.
bool AguardarEnviosDatadog(int timeoutMs);

}  // namespace zandrino
