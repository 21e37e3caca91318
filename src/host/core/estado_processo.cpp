/*
 * Keeps one process-wide object whose web API address is read and replaced under a mutex.
 */
#include "host/core/estado_processo.h"

namespace zandrino {

EstadoProcesso& EstadoProcesso::Instancia() {
  static EstadoProcesso estado;
  return estado;
}

std::string EstadoProcesso::ServidorAPIWeb() const {
  std::lock_guard lock(guarda_);
  // The copy is made while the lock is held, so callers hold no reference into a string another
  // thread may replace.
  return servidorAPIWeb_;
}

void EstadoProcesso::DefinirServidorAPIWeb(const std::string& endereco) {
  std::lock_guard lock(guarda_);
  servidorAPIWeb_ = endereco;
}

}  // namespace zandrino
