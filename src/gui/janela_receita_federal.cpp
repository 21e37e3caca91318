/*
 * Shows a web page in a modal browser dialog and returns the HTML of the page the user confirms.
 * ConsultarComprovante has the dispatcher run a fresh dialog and then reads what that dialog
 * stored. Confirming starts an asynchronous read of the page, whose callback stores the HTML and
 * accepts the dialog. The flags lendo_ and fechando_ keep repeated presses and late answers from
 * disturbing that order.
 */
#include "gui/janela_receita_federal.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <cstdlib>

#include "host/operator/operador.h"
#include "platform/base/erro.h"

namespace zandrino {

TFormReceitaFederal::TFormReceitaFederal(std::function<void(const std::string&, const std::string&)> informar,
                                         QWidget* dono)
    : QDialog(dono), informar_(std::move(informar)) {
  setObjectName("TFormReceitaFederal");
  setWindowTitle("Consulta CNPJ Receita Federal");
  setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint | Qt::WindowMaximizeButtonHint);
  // Calling an empty std::function throws, so the fallback is set here and btnConfirmarClick can
  // call informar_ without a check.
  if (!informar_)
    informar_ = [](const std::string& titulo, const std::string& texto) { Operador().Informar(titulo, texto); };

  wbReceitaFederal_ = new QWebEngineView(this);
  wbReceitaFederal_->setObjectName("wbReceitaFederal");
  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName("memo");
  memo_->setVisible(false);
  btnConfirmar_ = new QPushButton("Confirmar", this);
  btnConfirmar_->setObjectName("btnConfirmar");
  btnConfirmar_->setAutoDefault(false);

  auto* painel = new QWidget(this);
  auto* linhaBotoes = new QHBoxLayout(painel);
  linhaBotoes->addStretch();
  linhaBotoes->addWidget(btnConfirmar_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(wbReceitaFederal_, 1);
  layout->addWidget(memo_);
  layout->addWidget(painel);
  QObject::connect(btnConfirmar_, &QPushButton::clicked, this, [this] { btnConfirmarClick(); });
}

// The browser goes first, while the window is whole: a page read still
// running is answered during the page's destruction, and must find the
// window intact (and ignore the answer).
TFormReceitaFederal::~TFormReceitaFederal() {
  fechando_ = true;
  // Deleting a child also takes it off its parent's list, so the QDialog destructor does not
  // delete it again.
  delete wbReceitaFederal_;
}

void TFormReceitaFederal::Navegar(const std::string& endereco) {
  wbReceitaFederal_->setUrl(QUrl(QString::fromStdString(endereco)));
}

void TFormReceitaFederal::btnConfirmarClick() {
  // One read at a time: a second would store the HTML and accept the dialog twice.
  if (lendo_) return;
  if (!wbReceitaFederal_->url().toString().contains("Cnpjreva_Comprovante")) {
    informar_("Atenção", "Necessário realizar a consulta para prosseguir!");
    return;
  }
  lendo_ = true;
  wbReceitaFederal_->page()->runJavaScript("document.body ? document.body.outerHTML : ''", [this](const QVariant& html) {
    // Cleared before the early return, so the user can press again after an invalid answer.
    lendo_ = false;
    if (fechando_ || !html.isValid()) return;
    memo_->setPlainText(html.toString());
    comprovante_ = html.toString().toStdString();
    accept();
  });
}

JanelaReceitaFederalQt::JanelaReceitaFederalQt(std::shared_ptr<DespachoJanela> despacho, int limiteMs)
    : despacho_(std::move(despacho)), limiteMs_(limiteMs) {}

std::optional<std::string> JanelaReceitaFederalQt::ConsultarComprovante(const std::string& endereco) {
  // Shared with the task by value, so the result lives as long as whichever side finishes last.
  auto resultado = std::make_shared<std::optional<std::string>>();
  const int limite = limiteMs_;
  const bool mostrada = despacho_->Executar([resultado, endereco, limite] {
    TFormReceitaFederal janela;
    // With the dialog as context object, the timeout is dropped if the dialog is destroyed first.
    // The default limit is 10 * 60 * 1000 = 600000 ms, and reject() leaves the result empty.
    QTimer::singleShot(limite, &janela, [&janela] { janela.reject(); });
    janela.Navegar(endereco);
    // Without a window manager (a kiosk session) "maximised" changes no size.
    if (auto* tela = janela.screen()) janela.setGeometry(tela->availableGeometry());
    janela.showMaximized();
    janela.raise();
    janela.activateWindow();
    if (janela.exec() == QDialog::Accepted) *resultado = janela.Comprovante();
  });
  // A dialog that was never shown raises an error; one that was closed or timed out returns an
  // empty optional.
  if (!mostrada) throw EZandrino("A janela de consulta da Receita Federal foi fechada com o programa");
  return *resultado;
}

}  // namespace zandrino
