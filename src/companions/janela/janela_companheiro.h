#pragma once
#include <QIcon>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QLineEdit;
class QPushButton;
class QWebEngineView;

namespace zandrino {

// What makes one companion program out of the shared frame.
struct ConfiguracaoCompanheiro {
  QString titulo;
  QIcon icone;
  QUrl inicio;  // the portal page opened at start
  // Run once, when the first page has loaded (empty: nothing is injected).
  std::vector<std::string> scriptsPrimeiraPagina;
  // Run in order on the log-in button.
  std::vector<std::string> scriptsLogin;
  // Writes the page's HTML into the result folder; returns the file's path.
  std::function<std::string(const std::string& html)> salvar;
};

// The companion's one window: a dark bar 41 pixels high holding the
// read-only document (edtDocumento), the log-in, save and close buttons and
// a zero-size focus catcher, over the browser. The bar's controls sit at
// fixed places (document 8..280, buttons at 288, 328 and 368, 32 pixels
// square, 4 from the top) so an operator's habits and a test's clicks find them.
class JanelaCompanheiro : public QWidget {
 public:
  JanelaCompanheiro(ConfiguracaoCompanheiro configuracao, const QString& documento);

  // The three buttons' actions, as the buttons run them.
  void Entrar();
  void Salvar();

  QWebEngineView* Navegador() const { return navegador_; }

 private:
  void PaginaCarregada(bool sucesso);

  ConfiguracaoCompanheiro configuracao_;
  QWebEngineView* navegador_ = nullptr;
  QLineEdit* edtDocumento_ = nullptr;
  QLineEdit* edtFoco_ = nullptr;
  QPushButton* btnBuscar_ = nullptr;
  QPushButton* btnSalvar_ = nullptr;
  QPushButton* btnFechar_ = nullptr;
  bool carregouPagina_ = false;  // bCarregouPagina
  bool salvando_ = false;        // the save button's "in progress" tag
};

// Before QApplication: the browser's sandbox is switched off only when
// running as root (Chromium refuses to start there otherwise), and the
// shared OpenGL contexts the browser needs are asked for.
void PrepararNavegador();

// The program's main routine: arguments, window, event loop.
int ExecutarCompanheiro(int argc, char** argv,
                        const std::function<ConfiguracaoCompanheiro(const struct ArgumentosCompanheiro&)>& montar);

}  // namespace zandrino
