#include "gui/janela_consulta_navegador.h"

#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <cstdlib>

#include "platform/base/erro.h"
#include "platform/portal/scripts_portal.h"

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

QString Q(const std::string& texto) { return QString::fromStdString(texto); }

// The HTML of every frame of the page, in order; "" for one the page's
// origin rules keep from us.
constexpr const char* kScriptQuadros =
    "(function(){var r=[];for(var i=0;i<window.frames.length;i++){"
    "try{r.push(window.frames[i].document.documentElement.outerHTML);}catch(e){r.push('');}}return r;})()";

struct Modelo {
  QString titulo;
  const char* campoUsuario;
  const char* campoSenha;
  bool perguntarAoConfirmar;
};

Modelo ModeloDe(JanelaConsulta janela) {
  switch (janela) {
    case JanelaConsulta::BoaVista:
      return {"Consulta Boa Vista", "cd_usuario", "cd_senha", false};
    case JanelaConsulta::SiteNet:
      return {"Consulta Serasa SiteNet", "LOGON", "SENHA", true};
    default:
      throw EZandrino("Esta janela de consulta não mostra um portal.");
  }
}

QFrame* Painel(QWidget* pai) {
  auto* painel = new QFrame(pai);
  painel->setFixedHeight(41);
  return painel;
}

}  // namespace

ResultadoJanelaConsulta MostrarJanelaConsultaNavegador(const PedidoJanelaConsulta& pedido) {
  const Modelo modelo = ModeloDe(pedido.janela);
  QDialog janela(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
  janela.setWindowTitle(modelo.titulo);
  janela.setObjectName(pedido.janela == JanelaConsulta::BoaVista ? "frmConsultaBoaVista" : "fmOrvalde2");

  auto* topo = Painel(&janela);
  auto* rotulo = new QLabel("CPF/CNPJ:", topo);
  rotulo->setGeometry(8, 6, 70, 29);
  auto* edtCPF = new QLineEdit(Q(pedido.documento), topo);
  edtCPF->setObjectName("edtCPF");
  edtCPF->setReadOnly(true);
  edtCPF->setGeometry(80, 6, 200, 29);
  auto* btnConsultar = new QPushButton(pedido.janela == JanelaConsulta::BoaVista ? "Consultar" : "&Consultar", topo);
  btnConsultar->setObjectName("btnConsultar");
  btnConsultar->setGeometry(290, 6, 100, 29);

  auto* navegador = new QWebEngineView(&janela);
  navegador->setObjectName("WebBrowser1");

  auto* base = Painel(&janela);
  auto* btnConfirmar = new QPushButton("&Confirmar ", base);
  btnConfirmar->setObjectName("btnConfirmar");
  btnConfirmar->setGeometry(8, 6, 100, 29);
  btnConfirmar->setEnabled(false);
  auto* btnDesistir = new QPushButton("&Desistir", base);
  btnDesistir->setObjectName("btnDesistir");
  btnDesistir->setGeometry(120, 6, 100, 29);

  auto* layout = new QVBoxLayout(&janela);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(topo);
  layout->addWidget(navegador, 1);
  layout->addWidget(base);

  // The portal's log-in form is filled on every page that loads; the values
  // travel only as escaped script literals.
  const QString preencher =
      Q(ScriptPreencherLogin(modelo.campoUsuario, pedido.usuario, modelo.campoSenha, pedido.senha));
  QObject::connect(navegador, &QWebEngineView::loadFinished, &janela,
                   [navegador, preencher](bool) { navegador->page()->runJavaScript(preencher); });
  QObject::connect(btnConsultar, &QPushButton::clicked, &janela, [&] {
    navegador->load(QUrl(Q(pedido.endereco)));
    btnConfirmar->setEnabled(true);
  });

  ResultadoJanelaConsulta resultado;
  QObject::connect(btnConfirmar, &QPushButton::clicked, &janela, [&] {
    if (modelo.perguntarAoConfirmar &&
        QMessageBox::question(&janela, "Aviso", "Tem certeza que deseja anexar essa consulta a entidade ?",
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) != QMessageBox::Yes)
      return;
    btnConfirmar->setEnabled(false);
    // The frames' documents first (a portal that shows its result in a
    // frame), then the page itself.
    navegador->page()->runJavaScript(kScriptQuadros, [&](const QVariant& quadros) {
      for (const QVariant& quadro : quadros.toList()) resultado.quadros.push_back(quadro.toString().toStdString());
      navegador->page()->toHtml([&](const QString& html) {
        resultado.texto = html.toStdString();
        resultado.confirmada = true;
        janela.accept();
      });
    });
  });
  QObject::connect(btnDesistir, &QPushButton::clicked, &janela, [&] { janela.reject(); });

  janela.resize(1024, 700);
  janela.showMaximized();
  janela.exec();
  return resultado;
}

}  // namespace zandrino
