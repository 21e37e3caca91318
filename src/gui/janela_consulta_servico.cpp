/*
 * Builds one of three modal windows for a request, lets the operator query a bureau service from
 * it and returns what was confirmed. The query button of each window calls a shared helper, which
 * runs the request's callback on a worker thread while a local event loop keeps the window
 * painting. An answer goes to the browser or the memo and leads to the confirm button being
 * enabled; that button fills the result and closes the dialog. The dialog and the result are
 * locals of the function that shows them, so the connected lambdas hold references that are valid
 * only until exec returns.
 */
#include "gui/janela_consulta_servico.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <exception>
#include <optional>
#include <thread>

#include "platform/base/erro.h"

namespace zandrino {
namespace {

QString Q(const std::string& texto) { return QString::fromStdString(texto); }

// A query window: above every other window, named and titled.
void Preparar(QDialog& janela, const char* nome, const char* titulo) {
  janela.setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
  janela.setObjectName(nome);
  janela.setWindowTitle(titulo);
}

// Shows the window maximised and waits until it closes.
void MostrarMaximizada(QDialog& janela) {
  janela.resize(1024, 700);
  janela.showMaximized();
  janela.exec();
}

QFrame* Painel(QWidget* pai, int altura) {
  auto* painel = new QFrame(pai);
  painel->setFixedHeight(altura);
  return painel;
}

QPushButton* Botao(const char* nome, const char* texto, QWidget* pai, int x, int y, int largura) {
  auto* botao = new QPushButton(texto, pai);
  botao->setObjectName(nome);
  botao->setGeometry(x, y, largura, 29);
  return botao;
}

// A group of radio buttons side by side; the first is selected.
QButtonGroup* Tipos(QWidget* pai, const char* titulo, const QRect& area, const std::vector<std::pair<QString, int>>& itens) {
  auto* caixa = new QGroupBox(titulo, pai);
  caixa->setObjectName("rgTipoConsulta");
  caixa->setGeometry(area);
  auto* grupo = new QButtonGroup(caixa);
  // The second value of each pair is the button's x inside the box. A button reaches to 4 pixels
  // before the next one: "Relato" at 10 with its neighbour at 90 is 76 wide. The last one is
  // measured against the box instead: "Concentre" at 320 in a box of 440 gets 436 - 320 - 4 = 112.
  for (std::size_t i = 0; i < itens.size(); ++i) {
    auto* opcao = new QRadioButton(itens[i].first, caixa);
    const int proxima = i + 1 < itens.size() ? itens[i + 1].second : area.width() - 4;
    opcao->setGeometry(itens[i].second, 24, proxima - itens[i].second - 4, 22);
    opcao->setChecked(i == 0);
    // The id is the position in the list, and checkedId() goes out as opcoes.tipo. Reordering the
    // items therefore changes the type that the callback receives.
    grupo->addButton(opcao, static_cast<int>(i));
  }
  return grupo;
}

// Runs the window's query on a worker thread while the window waits,
// disabled, in a local event loop. A message box shows a failure; nullopt
// then, and the window is cancelled when the failure asks so.
std::optional<std::string> Consultar(QDialog& janela, const PedidoJanelaConsulta& pedido, const OpcoesConsulta& opcoes) {
  // A request without a callback ends like a failed query but with no message, so the caller
  // leaves its window as it is.
  if (!pedido.consultar) return std::nullopt;
  std::string valor;
  std::exception_ptr falha;
  QEventLoop laco;
  // The local loop below still delivers events, so the window is disabled to keep a second click
  // from starting another query inside this one.
  janela.setEnabled(false);
  std::thread trabalho([&] {
    try {
      valor = pedido.consultar(opcoes);
    } catch (...) {
      // An exception that leaves a thread's function ends the program, so it is carried to the
      // window's thread and rethrown there.
      falha = std::current_exception();
    }
    // Queued rather than called directly: quit() has no effect on a loop that is not running yet,
    // while a queued call waits for exec. A query that ends before exec starts is therefore not
    // missed.
    QMetaObject::invokeMethod(&laco, [&laco] { laco.quit(); }, Qt::QueuedConnection);
  });
  laco.exec();
  // The worker writes valor and falha without a lock; they are read only after this join. It also
  // has to come before the locals go away, since the worker refers to them.
  trabalho.join();
  janela.setEnabled(true);
  if (!falha) return valor;
  // EAvisoConsulta is caught first because it brings its own title and may ask to close the
  // window; other exceptions get a plain "Erro" box and leave the window open for another try.
  try {
    std::rethrow_exception(falha);
  } catch (const EAvisoConsulta& aviso) {
    QMessageBox::warning(&janela, Q(aviso.Titulo()), Q(aviso.what()));
    if (aviso.FecharJanela()) janela.reject();
  } catch (const std::exception& erro) {
    QMessageBox::warning(&janela, "Erro", Q(erro.what()));
  }
  return std::nullopt;
}

struct Base {
  QFrame* painel;
  QPushButton* confirmar;
  QPushButton* desistir;
};

Base BasePadrao(QDialog& janela, const char* nomeConfirmar, const char* nomeDesistir) {
  Base base{Painel(&janela, 41), nullptr, nullptr};
  base.confirmar = Botao(nomeConfirmar, "&Confirmar ", base.painel, 8, 6, 100);
  // Stays disabled until the window has an answer to confirm; each window enables it in its own
  // way.
  base.confirmar->setEnabled(false);
  base.desistir = Botao(nomeDesistir, "&Desistir", base.painel, 120, 6, 100);
  // Rejecting ends exec without touching the window's result, so the caller gets it as it was
  // constructed.
  QObject::connect(base.desistir, &QPushButton::clicked, &janela, [&janela] { janela.reject(); });
  return base;
}

void Empilhar(QDialog& janela, QWidget* topo, QWidget* meio, QWidget* base) {
  auto* layout = new QVBoxLayout(&janela);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(topo);
  // Only the middle widget stretches, as both panels have a fixed height. In the 800x600 window it
  // gets 600 - 60 - 41 = 499 pixels of height.
  layout->addWidget(meio, 1);
  layout->addWidget(base);
}

QLineEdit* Documento(QWidget* topo, const std::string& documento) {
  auto* rotulo = new QLabel("CPF/CNPJ:", topo);
  rotulo->setGeometry(8, 16, 70, 29);
  auto* edtCPF = new QLineEdit(Q(documento), topo);
  edtCPF->setObjectName("edtCPF");
  edtCPF->setReadOnly(true);
  edtCPF->setGeometry(80, 16, 160, 29);
  return edtCPF;
}

// Hands the page's HTML back and closes the window as confirmed.
void ConfirmarComPagina(QDialog& janela, QWebEngineView* navegador, QPushButton* confirmar,
                        ResultadoJanelaConsulta& resultado) {
  // toHtml answers later through its callback, so the button is disabled against a second click
  // while the window is still open. The text is the page as the browser writes it out, which may
  // differ from the string given to setHtml.
  confirmar->setEnabled(false);
  navegador->page()->toHtml([&janela, &resultado](const QString& html) {
    resultado.texto = html.toStdString();
    resultado.confirmada = true;
    janela.accept();
  });
}

ResultadoJanelaConsulta JanelaConnect(const PedidoJanelaConsulta& pedido) {
  QDialog janela;
  Preparar(janela, "fmConsultaConnect", "Units - ConsultaConnect - Consulta de Serviços Connect");
  auto* topo = Painel(&janela, 60);
  Documento(topo, pedido.documento);
  QButtonGroup* tipos = Tipos(topo, "Tipo Consulta", QRect(250, 2, 440, 54),
                              {{"Relato", 10}, {"Crednet Pefin", 90}, {"Crednet Light", 200}, {"Concentre", 320}});
  auto* consultar = Botao("BitBtn1", "&Consultar", topo, 700, 16, 100);
  auto* navegador = new QWebEngineView(&janela);
  navegador->setObjectName("WebBrowser1");
  Base base = BasePadrao(janela, "btConfirmar", "btDesistir");
  Empilhar(janela, topo, navegador, base.painel);

  QObject::connect(consultar, &QPushButton::clicked, &janela, [&] {
    OpcoesConsulta opcoes;
    opcoes.tipo = tipos->checkedId();
    const auto html = Consultar(janela, pedido, opcoes);
    // A failed query returns before the confirm button is touched, so a page already shown can
    // still be confirmed.
    if (!html) return;
    // The page is kept as the browser holds it, so "Confirmar" waits for it.
    base.confirmar->setEnabled(false);
    navegador->setHtml(Q(*html), QUrl("about:blank"));
  });
  QObject::connect(navegador, &QWebEngineView::loadFinished, &janela,
                   [&](bool) { base.confirmar->setEnabled(true); });
  ResultadoJanelaConsulta resultado;
  QObject::connect(base.confirmar, &QPushButton::clicked, &janela,
                   [&] { ConfirmarComPagina(janela, navegador, base.confirmar, resultado); });
  MostrarMaximizada(janela);
  return resultado;
}

ResultadoJanelaConsulta JanelaDossieTotal(const PedidoJanelaConsulta& pedido) {
  QDialog janela;
  Preparar(janela, "fmConsultaDossie", "Units - ConsultaDossie - Consulta Dossiê Total");
  auto* topo = Painel(&janela, 60);
  // With a single type there is nothing to read back: the group is not kept and opcoes.tipo stays
  // at its default.
  Tipos(topo, "Tipo de Consulta", QRect(8, 2, 200, 54), {{"111 - CNPJ Total", 10}});
  auto* consultar = Botao("btnAConsulta", "&Consultar", topo, 220, 16, 100);
  auto* teste = new QCheckBox("Teste", topo);
  teste->setObjectName("cbTeste");
  teste->setGeometry(330, 20, 80, 22);
  teste->hide();
  auto* memo = new QPlainTextEdit(&janela);
  memo->setObjectName("mmRetornoConsulta");
  memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Base base = BasePadrao(janela, "btnConfirmar", "btDesistir");
  Empilhar(janela, topo, memo, base.painel);

  QObject::connect(consultar, &QPushButton::clicked, &janela, [&] {
    OpcoesConsulta opcoes;
    opcoes.teste = teste->isChecked();
    const auto relatorio = Consultar(janela, pedido, opcoes);
    if (!relatorio) return;
    memo->clear();
    // The memo works with plain "\n" line ends; confirming turns them back, so "a\r\nb" is shown
    // as two lines and returned as "a\r\nb". A line that came with a lone "\n" is returned with
    // "\r\n" too.
    memo->setPlainText(Q(*relatorio).replace("\r\n", "\n"));
    base.confirmar->setEnabled(true);
  });
  ResultadoJanelaConsulta resultado;
  QObject::connect(base.confirmar, &QPushButton::clicked, &janela, [&] {
    // The memo is not read-only, so this is the text as it stands when confirmed, with the
    // operator's edits.
    resultado.texto = memo->toPlainText().replace("\n", "\r\n").toStdString();
    resultado.confirmada = true;
    janela.accept();
  });
  janela.setFixedSize(800, 600);
  janela.show();
  janela.exec();
  return resultado;
}

ResultadoJanelaConsulta JanelaBoaVistaXml(const PedidoJanelaConsulta& pedido) {
  QDialog janela;
  Preparar(janela, "fmConsultaBoaVista2",
           "Consulta Boa Vista Serviços (www.boavistaservicos.com.br) - é necessário ter uma conta no site para consultar");
  auto* topo = Painel(&janela, 60);
  QButtonGroup* tipos =
      Tipos(topo, "Tipo Consulta", QRect(8, 2, 330, 54), {{"Empresarial Completo", 10}, {"Empresarial Gold", 170}});
  auto* consultar = Botao("btConsultar", "Consultar Boa Vista", topo, 350, 16, 140);
  auto marca = [topo](const char* nome, const char* texto, int y, bool marcada) {
    auto* caixa = new QCheckBox(texto, topo);
    caixa->setObjectName(nome);
    caixa->setGeometry(500, y, 260, 22);
    caixa->setChecked(marcada);
    return caixa;
  };
  auto* fatPresumido = marca("cbFatPresumido", "Trazer Faturamento Presumido", 8, true);
  auto* extraPendencia = marca("cbExtraPendencia", "Buscar Extra Pendências", 8, false);
  auto* extraProtesto = marca("cbExtraProtesto", "Buscar Extra Protesto", 32, false);
  // The first type was already checked inside Tipos, before the connection below exists, so the
  // starting visibility has to be set by hand.
  extraPendencia->hide();
  extraProtesto->hide();
  // Also when the type is chosen with the arrow keys.
  QObject::connect(tipos, &QButtonGroup::idToggled, &janela, [=](int tipo, bool marcado) {
    // A change of type signals twice, once for the button left and once for the one chosen. Going
    // from 0 to 1 gives (0, false), skipped here, and (1, true), which hides the first box and
    // shows the two extras.
    if (!marcado) return;
    fatPresumido->setVisible(tipo == 0);
    extraPendencia->setVisible(tipo == 1);
    extraProtesto->setVisible(tipo == 1);
  });

  auto* memo = new QPlainTextEdit(&janela);
  memo->setObjectName("mmRetornoConsulta");
  memo->hide();
  auto* navegador = new QWebEngineView(&janela);
  navegador->setObjectName("WebBrowser1");
  Base base = BasePadrao(janela, "btConfirmar", "btDesistir");
  auto* rotulo = new QLabel("Documento:", base.painel);
  rotulo->setGeometry(240, 6, 80, 29);
  auto* edDocto = new QLineEdit(Q(pedido.documento), base.painel);
  edDocto->setObjectName("edDocto");
  edDocto->setReadOnly(true);
  edDocto->setGeometry(320, 6, 200, 29);
  Empilhar(janela, topo, navegador, base.painel);

  QObject::connect(consultar, &QPushButton::clicked, &janela, [&] {
    OpcoesConsulta opcoes;
    opcoes.tipo = tipos->checkedId();
    // The boxes are read whether visible or not: with type 1 and untouched boxes,
    // faturamentoPresumido still goes out as true.
    opcoes.faturamentoPresumido = fatPresumido->isChecked();
    opcoes.extraPendencias = extraPendencia->isChecked();
    opcoes.extraProtesto = extraProtesto->isChecked();
    const auto arquivo = Consultar(janela, pedido, opcoes);
    if (!arquivo) return;
    // In this window the callback returns the path of the answer file, not its content. The hidden
    // memo gets the raw text, and the browser opens the same file.
    QFile resposta(Q(*arquivo));
    if (resposta.open(QIODevice::ReadOnly)) memo->setPlainText(QString::fromUtf8(resposta.readAll()));
    navegador->load(QUrl::fromLocalFile(Q(*arquivo)));
    base.confirmar->setEnabled(!arquivo->empty());
  });
  ResultadoJanelaConsulta resultado;
  QObject::connect(base.confirmar, &QPushButton::clicked, &janela, [&] {
    resultado.confirmada = true;
    janela.accept();
  });
  MostrarMaximizada(janela);
  return resultado;
}

}  // namespace

ResultadoJanelaConsulta MostrarJanelaConsultaServico(const PedidoJanelaConsulta& pedido) {
  switch (pedido.janela) {
    case JanelaConsulta::Connect:
      return JanelaConnect(pedido);
    case JanelaConsulta::DossieTotal:
      return JanelaDossieTotal(pedido);
    case JanelaConsulta::BoaVistaXml:
      return JanelaBoaVistaXml(pedido);
    default:
      // Throwing lets the caller tell a wrong kind of window from one the operator cancelled.
      throw EZandrino("Esta janela de consulta não pede um serviço.");
  }
}

}  // namespace zandrino
