#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zandrino {

// How much an entry matters to the shop's technician; the journal keeps it
// as the entry's priority, so `journalctl -p err` shows the failures only.
enum class PrioridadeEvento { Erro, Informacao };

// The system's event log: where error entries are kept for the shop's
// technician (the systemd journal, or syslog, on Linux).
class IRegistroEventos {
 public:
  virtual ~IRegistroEventos() = default;
  // Writes one error entry under the given source name.
  virtual void EscreverErro(const std::string& origem, const std::string& texto) = 0;
  // Writes one entry of a notable event that is no failure (a close, a
  // changed setting).
  virtual void EscreverInformacao(const std::string& origem, const std::string& texto) = 0;
};

// The journal, with the source as SYSLOG_IDENTIFIER and the entry's
// priority; syslog(3) where no journal listens.
class RegistroEventosSyslog : public IRegistroEventos {
 public:
  void EscreverErro(const std::string& origem, const std::string& texto) override;
  void EscreverInformacao(const std::string& origem, const std::string& texto) override;
};

// Keeps the entries in memory, for tests.
class RegistroEventosMemoria : public IRegistroEventos {
 public:
  struct Entrada {
    std::string origem;
    std::string texto;
    PrioridadeEvento prioridade = PrioridadeEvento::Erro;
  };
  void EscreverErro(const std::string& origem, const std::string& texto) override;
  void EscreverInformacao(const std::string& origem, const std::string& texto) override;
  std::vector<Entrada> Entradas() const;

 private:
  mutable std::mutex guarda_;
  std::vector<Entrada> entradas_;
};

}  // namespace zandrino
