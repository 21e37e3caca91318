#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zandrino {

// The system's event log: where error entries are kept for the shop's
// technician (syslog/journald on Linux).
class IRegistroEventos {
 public:
  virtual ~IRegistroEventos() = default;
  // Writes one error entry under the given source name.
  virtual void EscreverErro(const std::string& origem, const std::string& texto) = 0;
};

// syslog(3): journald keeps the entry with the source as identifier.
class RegistroEventosSyslog : public IRegistroEventos {
 public:
  void EscreverErro(const std::string& origem, const std::string& texto) override;
};

// Keeps the entries in memory, for tests.
class RegistroEventosMemoria : public IRegistroEventos {
 public:
  struct Entrada {
    std::string origem;
    std::string texto;
  };
  void EscreverErro(const std::string& origem, const std::string& texto) override;
  std::vector<Entrada> Entradas() const;

 private:
  mutable std::mutex guarda_;
  std::vector<Entrada> entradas_;
};

}  // namespace zandrino
