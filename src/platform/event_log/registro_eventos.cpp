#include "platform/event_log/registro_eventos.h"

#include <syslog.h>
#include <systemd/sd-journal.h>

namespace zandrino {
namespace {

void Escrever(const std::string& origem, const std::string& texto, int prioridade) {
  // The journal keeps the entry whole (line breaks included) with its
  // priority; it answers an error when no journal listens (a container, a
  // system without systemd), and syslog takes the entry then.
  if (sd_journal_send("MESSAGE=%s", texto.c_str(), "PRIORITY=%i", prioridade, "SYSLOG_IDENTIFIER=%s",
                      origem.c_str(), "SYSLOG_FACILITY=%i", LOG_USER >> 3, nullptr) >= 0)
    return;
  // openlog keeps the pointer it is given: hold the source in storage that
  // outlives the call, and serialise the open/log/close triple.
  static std::mutex guarda;
  static std::string identificador;
  std::lock_guard lock(guarda);
  identificador = origem;
  openlog(identificador.c_str(), LOG_PID, LOG_USER);
  syslog(prioridade, "%s", texto.c_str());
  closelog();
}

}  // namespace

void RegistroEventosSyslog::EscreverErro(const std::string& origem, const std::string& texto) {
  Escrever(origem, texto, LOG_ERR);
}

void RegistroEventosSyslog::EscreverInformacao(const std::string& origem, const std::string& texto) {
  Escrever(origem, texto, LOG_INFO);
}

void RegistroEventosMemoria::EscreverErro(const std::string& origem, const std::string& texto) {
  std::lock_guard lock(guarda_);
  entradas_.push_back({origem, texto, PrioridadeEvento::Erro});
}

void RegistroEventosMemoria::EscreverInformacao(const std::string& origem, const std::string& texto) {
  std::lock_guard lock(guarda_);
  entradas_.push_back({origem, texto, PrioridadeEvento::Informacao});
}

std::vector<RegistroEventosMemoria::Entrada> RegistroEventosMemoria::Entradas() const {
  std::lock_guard lock(guarda_);
  return entradas_;
}

}  // namespace zandrino
