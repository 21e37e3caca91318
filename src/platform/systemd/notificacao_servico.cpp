#include "platform/systemd/notificacao_servico.h"

#include <systemd/sd-daemon.h>

namespace zandrino {
namespace {

// One line: the protocol separates its assignments with line breaks.
std::string UmaLinha(std::string texto) {
  for (char& c : texto)
    if (c == '\n' || c == '\r') c = ' ';
  return texto;
}

}  // namespace

void NotificarServicoPronto(const std::string& estado) {
  // Failures (a manager that went away) change nothing for the service.
  sd_notify(0, ("READY=1\nSTATUS=" + UmaLinha(estado)).c_str());
}

void NotificarServicoEncerrando() { sd_notify(0, "STOPPING=1\nSTATUS=Encerrando"); }

}  // namespace zandrino
