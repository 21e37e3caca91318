#pragma once
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/event_log/registro_eventos.h"

namespace zandrino {

// One entry of the error log as the status page shows it.
struct ErroRecente {
  std::string quando;  // local time, "dd/mm/aaaa hh:mm:ss"
  std::string texto;   // as written to the log (secrets already masked)
};

// The error log's destination wrapped so the last entries stay in memory for
// the status page; everything still goes to the wrapped destination.
class RegistroComMemoria : public IRegistroEventos {
 public:
  explicit RegistroComMemoria(std::shared_ptr<IRegistroEventos> destino, size_t limite = 50);
  void EscreverErro(const std::string& origem, const std::string& texto) override;
  void EscreverInformacao(const std::string& origem, const std::string& texto) override;
  // Newest first.
  std::vector<ErroRecente> Recentes() const;

 private:
  std::shared_ptr<IRegistroEventos> destino_;
  size_t limite_;
  mutable std::mutex guarda_;
  std::deque<ErroRecente> recentes_;
};

// The one instance the process installed (null before).
void DefinirErrosRecentes(std::shared_ptr<RegistroComMemoria> registro);
std::shared_ptr<RegistroComMemoria> ErrosRecentes();

}  // namespace zandrino
