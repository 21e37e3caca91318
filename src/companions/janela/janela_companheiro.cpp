#include "companions/janela/janela_companheiro.h"

#include <unistd.h>

#include <QApplication>
#include <clocale>
#include <QFrame>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <cstdlib>
#include <exception>
#include <iostream>

#include "companions/comum/argumentos_companheiro.h"

// Under AddressSanitizer (CI's sanitized build): Chromium inside Qt WebEngine
// frees some objects through a base class without a virtual destructor of
// the same size, which the sized-delete check reports on every page closed.
// That code is not ours and cannot be suppressed by frame, so this one check
// is off in the programs that embed the browser; every other check stays.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZANDRINO_COM_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(ZANDRINO_COM_ASAN)
#define ZANDRINO_COM_ASAN 1
#endif
#ifdef ZANDRINO_COM_ASAN
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
#endif

namespace zandrino {
namespace {

QPushButton* BotaoPlano(QWidget* pai, QStyle::StandardPixmap icone, const QString& dica, int x) {
  auto* botao = new QPushButton(pai);
  botao->setFlat(true);
  botao->setIcon(pai->style()->standardIcon(icone));
  botao->setToolTip(dica);
  botao->setAccessibleName(dica);
  botao->setGeometry(x, 4, 32, 32);
  botao->setFocusPolicy(Qt::NoFocus);
  return botao;
}

}  // namespace

JanelaCompanheiro::JanelaCompanheiro(ConfiguracaoCompanheiro configuracao, const QString& documento)
    : configuracao_(std::move(configuracao)) {
  setWindowTitle(configuracao_.titulo);
  if (!configuracao_.icone.isNull()) setWindowIcon(configuracao_.icone);

  auto* painel = new QFrame(this);
  painel->setObjectName("Panel1");
  painel->setFixedHeight(41);
  painel->setAutoFillBackground(true);
  painel->setStyleSheet("QFrame#Panel1 { background: #2b2b2b; }");

  edtDocumento_ = new QLineEdit(documento, painel);
  edtDocumento_->setObjectName("edtDocumento");
  edtDocumento_->setReadOnly(true);
  edtDocumento_->setGeometry(8, 6, 272, 29);
  edtDocumento_->setStyleSheet("QLineEdit { background: #808080; color: white; font-weight: bold; }");

  btnBuscar_ = BotaoPlano(painel, QStyle::SP_ArrowRight, "Entrar", 288);
  btnBuscar_->setObjectName("btnBuscar");
  btnSalvar_ = BotaoPlano(painel, QStyle::SP_DialogSaveButton, "Salvar", 328);
  btnSalvar_->setObjectName("btnSalvar");
  btnFechar_ = BotaoPlano(painel, QStyle::SP_DialogCloseButton, "Fechar", 368);
  btnFechar_->setObjectName("btnFechar");

  edtFoco_ = new QLineEdit(painel);
  edtFoco_->setObjectName("edtFoco");
  edtFoco_->setGeometry(0, 0, 0, 0);

  navegador_ = new QWebEngineView(this);
  navegador_->setObjectName("navegador");

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(painel);
  layout->addWidget(navegador_, 1);

  QObject::connect(edtDocumento_, &QLineEdit::editingFinished, edtFoco_, [this] { edtFoco_->setFocus(); });
  QObject::connect(btnBuscar_, &QPushButton::clicked, this, [this] { Entrar(); });
  QObject::connect(btnSalvar_, &QPushButton::clicked, this, [this] { Salvar(); });
  QObject::connect(btnFechar_, &QPushButton::clicked, this, [this] { close(); });
  QObject::connect(navegador_, &QWebEngineView::loadFinished, this, [this](bool ok) { PaginaCarregada(ok); });

  navegador_->load(configuracao_.inicio);
}

void JanelaCompanheiro::PaginaCarregada(bool sucesso) {
  // Only a portal page that really loaded gets the first-page scripts; an
  // error page (portal down) is left as the browser shows it.
  if (carregouPagina_ || !sucesso) return;
  carregouPagina_ = true;
  for (const std::string& script : configuracao_.scriptsPrimeiraPagina)
    navegador_->page()->runJavaScript(QString::fromStdString(script));
}

void JanelaCompanheiro::Entrar() {
  for (const std::string& script : configuracao_.scriptsLogin)
    navegador_->page()->runJavaScript(QString::fromStdString(script));
}

void JanelaCompanheiro::Salvar() {
  if (salvando_) return;
  salvando_ = true;
  // The browser hands over the page as it stands (the DOM after the
  // operator's query), which is then written by us, never by a dialog.
  navegador_->page()->toHtml([this](const QString& html) {
    salvando_ = false;
    try {
      const std::string caminho = configuracao_.salvar(html.toStdString());
      std::cout << "salvo: " << caminho << std::endl;
    } catch (const std::exception& erro) {
      std::cerr << erro.what() << std::endl;
      QMessageBox::warning(this, "Atenção", QString::fromStdString(erro.what()));
    }
  });
}

void PrepararNavegador() {
  if (geteuid() == 0 && !std::getenv("QTWEBENGINE_DISABLE_SANDBOX")) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

int ExecutarCompanheiro(int argc, char** argv,
                        const std::function<ConfiguracaoCompanheiro(const ArgumentosCompanheiro&)>& montar) {
  PrepararNavegador();
  QApplication aplicacao(argc, argv);
  std::setlocale(LC_NUMERIC, "C");  // Qt set the desktop's locale; numbers keep the dot
  // Qt has taken its own options out of argv by now.
  std::vector<std::string> argumentos;
  for (int i = 1; i < argc; ++i) argumentos.emplace_back(argv[i]);
  const ArgumentosCompanheiro lidos = LerArgumentosCompanheiro(argumentos, std::cin);
  JanelaCompanheiro janela(montar(lidos), QString::fromStdString(lidos.documento));
  janela.resize(1024, 700);
  janela.showMaximized();
  return aplicacao.exec();
}

}  // namespace zandrino
