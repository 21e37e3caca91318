#pragma once
#include <memory>
#include <optional>
#include <string>

#include "gui/despacho_janela.h"
#include "host/operator/operador.h"

class QWidget;

namespace zandrino {

// The operator at the shop's screen: Qt message boxes, yes/no questions and
// input boxes. Asked from a request thread, the box runs on the window's
// thread and the request waits for the answer; once the window is closing,
// requests get the answers of the headless operator instead.
class OperadorQt : public IOperador {
 public:
  explicit OperadorQt(std::shared_ptr<DespachoJanela> despacho);

  void Informar(const std::string& titulo, const std::string& texto) override;
  bool Perguntar(const std::string& titulo, const std::string& texto, bool padrao) override;
  std::optional<std::string> PedirTexto(const std::string& titulo, const std::string& rotulo,
                                        const std::string& padrao) override;
  // The Boa Vista and SiteNet browser windows; raises EZandrino for the
  // others and once the window is closing.
  ResultadoJanelaConsulta AbrirJanelaConsulta(const PedidoJanelaConsulta& pedido) override;

 private:
  std::shared_ptr<DespachoJanela> despacho_;
  OperadorSemJanela semJanela_;
};

}  // namespace zandrino
