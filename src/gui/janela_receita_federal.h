#pragma once
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "gui/despacho_janela.h"
#include "peripherals/cnpj/janela_receita.h"

class QPlainTextEdit;
class QPushButton;
class QWebEngineView;

namespace zandrino {

// "Consulta CNPJ Receita Federal": the Receita's registration-card pages in
// an embedded browser, maximised, with "Confirmar" at the bottom. The user
// solves the captcha in the page; "Confirmar" on any page but the card shows
// "Necessário realizar a consulta para prosseguir!" and the window stays; on
// the card page it takes the page's HTML and closes accepted.
class TFormReceitaFederal : public QDialog {
 public:
  // `informar` shows the information box (title, text); the operator's box
  // when empty.
  explicit TFormReceitaFederal(std::function<void(const std::string&, const std::string&)> informar = {},
                               QWidget* dono = nullptr);
  ~TFormReceitaFederal() override;

  void Navegar(const std::string& endereco);
  void btnConfirmarClick();

  QWebEngineView* Navegador() const { return wbReceitaFederal_; }
  QPushButton* BotaoConfirmar() const { return btnConfirmar_; }
  // The card page's HTML, once confirmed on it.
  const std::optional<std::string>& Comprovante() const { return comprovante_; }

 private:
  QWebEngineView* wbReceitaFederal_;
  QPushButton* btnConfirmar_;
  QPlainTextEdit* memo_;  // hidden: holds the card's HTML as it was read
  std::function<void(const std::string&, const std::string&)> informar_;
  std::optional<std::string> comprovante_;
  bool lendo_ = false;
  bool fechando_ = false;
};

// The card window for request threads: each call shows a window on the
// window's thread and waits for it. A window left open for `limiteMs`
// closes itself as if the user had closed it, so no request waits forever.
class JanelaReceitaFederalQt : public IJanelaReceitaFederal {
 public:
  static constexpr int kLimitePadraoMs = 10 * 60 * 1000;

  explicit JanelaReceitaFederalQt(std::shared_ptr<DespachoJanela> despacho, int limiteMs = kLimitePadraoMs);
  std::optional<std::string> ConsultarComprovante(const std::string& endereco) override;

 private:
  std::shared_ptr<DespachoJanela> despacho_;
  int limiteMs_;
};

}  // namespace zandrino
