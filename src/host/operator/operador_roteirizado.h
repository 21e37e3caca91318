#pragma once
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/operator/operador.h"

namespace zandrino {

// An operator that follows a script, for tests: answers come from queues and
// every box shown is recorded.
class OperadorRoteirizado : public IOperador {
 public:
  struct Caixa {
    std::string tipo;  // "informar", "perguntar", "pedir"
    std::string titulo;
    std::string texto;
  };

  void ResponderPergunta(bool resposta);
  void ResponderTexto(std::optional<std::string> texto);

  void Informar(const std::string& titulo, const std::string& texto) override;
  bool Perguntar(const std::string& titulo, const std::string& texto, bool padrao) override;
  std::optional<std::string> PedirTexto(const std::string& titulo, const std::string& rotulo,
                                        const std::string& padrao) override;

  std::vector<Caixa> Caixas() const;

 private:
  mutable std::mutex guarda_;
  std::deque<bool> perguntas_;
  std::deque<std::optional<std::string>> textos_;
  std::vector<Caixa> caixas_;
};

}  // namespace zandrino
