#include "platform/event_log/registro_eventos.h"

#include <syslog.h>

namespace zandrino {

void RegistroEventosSyslog::EscreverErro(const std::string& origem, const std::string& texto) {
  // openlog keeps the pointer it is given: hold the source in storage that
  // outlives the call, and serialise the open/log/close triple.
  static std::mutex guarda;
  static std::string identificador;
  std::lock_guard lock(guarda);
  identificador = origem;
  openlog(identificador.c_str(), LOG_PID, LOG_USER);
  syslog(LOG_ERR, "%s", texto.c_str());
  closelog();
}

void RegistroEventosMemoria::EscreverErro(const std::string& origem, const std::string& texto) {
  std::lock_guard lock(guarda_);
  entradas_.push_back({origem, texto});
}

std::vector<RegistroEventosMemoria::Entrada> RegistroEventosMemoria::Entradas() const {
  std::lock_guard lock(guarda_);
  return entradas_;
}

}  // namespace zandrino
