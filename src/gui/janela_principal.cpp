/*
 * Builds the application's main window, starts and stops listening from it, hides it in the
 * notification area and runs the closing sequence. The constructor creates the tabs first and then
 * loads stored settings into their fields. Slow work goes through a single worker thread:
 * trabalhando_ admits one job at a time, and the job's follow-up is queued back to the window's
 * thread, where widgets may be touched. Closing comes from the operator, after a confirmation, or
 * from the system, without one; both paths meet in Encerrar, and encerrada_ makes that sequence
 * run once.
 */
#include "gui/janela_principal.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QLineEdit>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <filesystem>

#include "gui/controles.h"
#include "gui/logotipo.h"
#include "gui/pagina.h"
#include "host/core/versao.h"
#include "host/listener/aba_servidor.h"
#include "host/listener/interfaces_escuta.h"
#include "host/log/log.h"
#include "host/settings/settings.h"
#include "platform/base/arquivo_atomico.h"

namespace zandrino {
namespace {

constexpr const char* kTextoFechar =
    "Tem certeza que deseja fechar a aplicação? Com ela fechada não será possível efetuar vendas "
    "com cupom fiscal.";

}  // namespace

JanelaPrincipal::JanelaPrincipal(ChaveEscuta& chave, IOperador& operador, AcoesJanela acoes,
                                 bool iniciarServico, QWidget* pai)
    : QWidget(pai, Qt::Window), chave_(chave), operador_(operador), acoes_(std::move(acoes)) {
  setObjectName("Form1");
  setWindowTitle(QString("Zandrino - ") + VersaoPrograma);
  setWindowIcon(IconeZandrino());
  resize(kLargura, kAltura);

  try {
    // A failure here is only logged, so the window still opens without the folder.
    CriarPasta(std::filesystem::current_path().string() + "/Importar");
  } catch (const std::exception& erro) {
    TLog::SalvarLog(erro);
  }

  pgGeral_ = new QTabWidget(this);
  pgGeral_->setObjectName("pgGeral");
  tsServidor_ = CriarAbaServidor();
  pgGeral_->addTab(tsServidor_, "Servidor");
  auto* tsECF = CriarAbaECF();
  pgGeral_->addTab(tsECF, "ECF");
  tsTEF_ = CriarAbaTEF();
  pgGeral_->addTab(tsTEF_, "TEF");
  pgGeral_->addTab(CriarAbaRelatorios(), "Relatórios");
  pgGeral_->addTab(CriarAbaEPC(), "EPC");
  pgGeral_->addTab(CriarAbaIShopp(), "IShopp");
  pgGeral_->addTab(CriarAbaCheque(), "Impressora Cheque");
  pgGeral_->addTab(CriarAbaBalanca(), "Balança");
  pgGeral_->addTab(CriarAbaEtiqueta(), "Etiqueta");
  connect(pgGeral_, &QTabWidget::currentChanged, this, [this](int) {
    // Compares the widget and not an index, so the tabs can be reordered without changing this.
    if (pgGeral_->currentWidget() == tsTEF_) MudarGerenciadorTEF();
  });

  auto* pnlBotoes = new QWidget(this);
  pnlBotoes->setObjectName("pnlBotoes");
  auto* linha = new QHBoxLayout(pnlBotoes);
  linha->setContentsMargins(12, 6, 12, 8);
  btnIniciarEscuta_ = NovoBotao(pnlBotoes, "btnIniciarEscuta", ChaveEscuta::LegendaIniciar);
  btnIniciarEscuta_->setMinimumSize(180, 34);
  linha->addStretch(1);
  linha->addWidget(btnIniciarEscuta_);
  connect(btnIniciarEscuta_, &QPushButton::clicked, this, [this] { PressionarEscuta(); });

  auto* coluna = new QVBoxLayout(this);
  coluna->setContentsMargins(6, 6, 6, 0);
  coluna->setSpacing(0);
  coluna->addWidget(pgGeral_, 1);
  coluna->addWidget(pnlBotoes);

  // Created hidden: the icon is shown only while the window is in the notification area.
  TrayIcon_ = new QSystemTrayIcon(IconeZandrino(), this);
  TrayIcon_->setObjectName("TrayIcon");
  TrayIcon_->setToolTip(windowTitle());
  connect(TrayIcon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason razao) {
    if (razao == QSystemTrayIcon::DoubleClick) RestaurarDaBandeja();
  });

  // Start-up order: device tabs, then the server tab (which owns the web-API
  // address the report list needs), then the rest.
  CarregarECF();
  CarregarTEF();
  CarregarEPC();
  CarregarBalancaACBr();
  CarregarEtiqueta();
  CarregarBalancaPadrao();
  CarregarServidor();
  CarregarIShopp();
  CarregarCheque();
  CarregarListaRelatorios();

  Timer1_ = new QTimer(this);
  Timer1_->setObjectName("Timer1");
  // Fires once, and only when the event loop is running, so the automatic start never happens
  // inside this constructor.
  Timer1_->setSingleShot(true);
  Timer1_->setInterval(500);
  connect(Timer1_, &QTimer::timeout, this, [this] { IniciarAutomaticamente(); });
  Timer1_->start();

  // The timer may fire while this press is still being handled; EmSegundoPlano then refuses the
  // second one. If the press has finished and the caption is already the stop one, the timer's
  // handler returns early.
  if (iniciarServico) PressionarEscuta();
  // Holds until the window is shown, when showEvent selects the server tab.
  pgGeral_->setCurrentWidget(tsECF);
}

JanelaPrincipal::~JanelaPrincipal() {
  // Destroying a thread that is still joinable ends the program, and the job uses this window's
  // members, so the destructor waits for it.
  if (trabalhador_.joinable()) trabalhador_.join();
}

bool JanelaPrincipal::EmSegundoPlano(std::function<void()> trabalho, std::function<void()> depois) {
  // Tests and sets the flag in one step. When a job is already running the call returns false and
  // neither function is run.
  if (trabalhando_.exchange(true)) return false;
  if (trabalhador_.joinable()) trabalhador_.join();  // the last one has ended
  trabalhador_ = std::thread([this, trabalho = std::move(trabalho), depois = std::move(depois)]() mutable {
    // trabalho must handle its own exceptions, as one that escapes the thread's function ends the
    // program. It also must not touch widgets; that belongs in depois.
    trabalho();
    // Queued to this window: dropped if it is gone by then.
    QMetaObject::invokeMethod(
        this,
        [this, depois = std::move(depois)] {
          // Cleared before depois runs, so depois can itself start another job.
          trabalhando_ = false;
          if (depois) depois();
        },
        Qt::QueuedConnection);
  });
  return true;
}

QWidget* JanelaPrincipal::CriarAbaServidor() {
  auto* pagina = new QWidget;
  pagina->setObjectName("tsServidor");
  edtPortaServ_ = NovoTexto(pagina, "edtPortaServ");
  edtPortaServ_->setText("10004");
  edtPortaServ_->setMaximumWidth(120);
  edtInterfaces_ = NovoTexto(pagina, "edtInterfaces");
  edtInterfaces_->setPlaceholderText("só este computador");
  edtInterfaces_->setToolTip(
      "Onde o serviço escuta: vazio, só este computador (127.0.0.1 e ::1); * todas as interfaces; ou "
      "endereços IP desta máquina separados por vírgula, por exemplo 192.168.0.10. A rede só é aberta "
      "depois de trocar a senha padrão em AUTENTICACAO. Vale no próximo início da escuta.");
  lblEstadoRede_ = new QLabel(pagina);
  lblEstadoRede_->setObjectName("lblEstadoRede");
  lblEstadoRede_->setWordWrap(true);
  lblEstadoRede_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  edtServidor_ = NovoTexto(pagina, "edtServidor");
  edtServidor_->setText("127.0.0.1:10443");
  edtServidor_->setToolTip("Endereço e porta da API Web, por exemplo: 192.168.0.10:10443");
  edtServidor_->setPlaceholderText("192.168.0.10:10443");
  cbUsaHttps_ = new QCheckBox(
      "Conexão segura (HTTPS) - Ao habilitar essa opção será necessário configurar um certificado "
      "SSL na Api Web e no Apache",
      pagina);
  cbUsaHttps_->setObjectName("cbUsaHttps");
  // Copies the caption before it is cleared from the box below; the other way round the label
  // would be empty.
  auto* rotulo = new QLabel(cbUsaHttps_->text(), pagina);
  rotulo->setWordWrap(true);
  // The long caption wraps beside its box instead of widening the window.
  cbUsaHttps_->setText(QString());
  auto* linhaHttps = new QHBoxLayout;
  linhaHttps->addWidget(cbUsaHttps_, 0, Qt::AlignTop);
  linhaHttps->addWidget(rotulo, 1);
  // The box has no text of its own any more, so assistive tools get its name from here.
  cbUsaHttps_->setAccessibleName(rotulo->text());
  rotulo->setBuddy(cbUsaHttps_);
  rotulo->setObjectName("lblUsaHttps");

  auto* btnSalvaServidor = NovoBotao(pagina, "btnSalvaServidor", "Salvar INI");
  connect(btnSalvaServidor, &QPushButton::clicked, this, [this] { Tratar([this] { SalvarServidor(); }); });

  auto* campos = NovoFormulario();
  campos->addRow("Porta API:", edtPortaServ_);
  campos->addRow("Interfaces:", edtInterfaces_);
  campos->addRow("Endereço APIWEB", edtServidor_);
  campos->addRow("", linhaHttps);
  campos->addRow("", lblEstadoRede_);
  MontarPagina(pagina, campos, {btnSalvaServidor});
  return pagina;
}

void JanelaPrincipal::CarregarServidor() {
  // The qualifier reaches the free function; without it the name would mean this method.
  DadosServidor dados = zandrino::CarregarServidor();
  edtPortaServ_->setText(Q(dados.porta));
  edtInterfaces_->setText(Q(dados.interfaces));
  edtServidor_->setText(Q(dados.servidorAPIWeb));
  cbUsaHttps_->setChecked(dados.usaHttps);
  // This field is not created by CriarAbaServidor, so the tabs must all exist before the settings
  // are loaded.
  edtPathAdobe_->setText(Q(LerIni("ADOBE_READER", "path", CaminhoIni(), "")));
}

void JanelaPrincipal::SalvarServidor() {
  DadosServidor dados;
  dados.porta = S(edtPortaServ_->text());
  dados.interfaces = S(edtInterfaces_->text());
  dados.servidorAPIWeb = S(edtServidor_->text());
  dados.usaHttps = cbUsaHttps_->isChecked();
  zandrino::SalvarServidor(dados);
  // Reads the settings back so the fields show what a later start would load. If saving throws,
  // this is skipped and the typed values stay on screen while Tratar shows the message.
  CarregarServidor();
}

// Meant for button handlers: an exception must not travel out of a slot into Qt's event loop, so
// it becomes a message to the operator.
void JanelaPrincipal::Tratar(const std::function<void()>& acao) {
  try {
    acao();
  } catch (const std::exception& erro) {
    operador_.Informar("Zandrino", erro.what());
  }
}

void JanelaPrincipal::PressionarEscuta(std::function<void()> depois) {
  // Shared because this method returns before either lambda runs. The worker writes it before the
  // follow-up is queued, and the window's thread reads it only in that follow-up.
  auto erro = std::make_shared<std::string>();
  btnIniciarEscuta_->setEnabled(false);
  bool aceita = EmSegundoPlano(
      [this, erro] {
        try {
          chave_.Pressionar();
        } catch (const std::exception& e) {
          TLog::SalvarLog(e);
          *erro = e.what();
        }
      },
      [this, erro, depois = std::move(depois)] {
        btnIniciarEscuta_->setEnabled(true);
        if (!erro->empty()) operador_.Informar("Zandrino", *erro);
        AtualizarLegenda();
        if (depois) depois();
      });
  // Refused means another job held the worker, so neither lambda, nor depois, will run. The button
  // is set here instead, and enabled only if that job has ended meanwhile.
  if (!aceita) btnIniciarEscuta_->setEnabled(!trabalhando_);
}

// Joins the listening line and the notices with line breaks and no leading blank line: an address
// and a notice A give "Escutando em ...", then A below it; no address with notices A and B gives
// just A and B. With neither, the label is emptied.
void JanelaPrincipal::AtualizarLegenda() {
  btnIniciarEscuta_->setText(Q(chave_.Legenda()));
  std::string estado;
  const auto enderecos = chave_.EnderecosAtuais();
  if (!enderecos.empty()) estado = "Escutando em " + DescreverEnderecos(enderecos) + ".";
  for (const auto& aviso : chave_.AvisosEscuta()) estado += (estado.empty() ? "" : "\n") + aviso;
  lblEstadoRede_->setText(Q(estado));
}

void JanelaPrincipal::IniciarAutomaticamente() {
  Timer1_->stop();
  // The caption serves as the state here, since AtualizarLegenda sets it from chave_ after each
  // press. The same press serves both captions, so one made under the stop caption would not be a
  // start.
  if (btnIniciarEscuta_->text() == ChaveEscuta::LegendaParar) return;
  if (!DeveIniciarAutomaticamente()) return;
  // A press the start checks abandoned, or a failed listen, leaves the
  // window where the operator can see it.
  PressionarEscuta([this] {
    if (chave_.Escutando()) MinimizarParaBandeja();
  });
}

void JanelaPrincipal::MinimizarParaBandeja() {
  // Without a notification area a hidden window could never come back.
  if (!QSystemTrayIcon::isSystemTrayAvailable()) {
    showMinimized();
    return;
  }
  hide();
  // Must come before showMessage, which Qt ignores while the icon is hidden.
  TrayIcon_->show();
  TrayIcon_->showMessage("Zandrino", "Zandrino continua em execução na área de notificação.",
                         QSystemTrayIcon::Information, 3000);
}

void JanelaPrincipal::RestaurarDaBandeja() {
  TrayIcon_->hide();
  // The window may have been minimised before it was hidden, so a plain show could bring it back
  // still minimised.
  showNormal();
  raise();
  activateWindow();
}

void JanelaPrincipal::changeEvent(QEvent* evento) {
  QWidget::changeEvent(evento);
  // Without a notification area the window stays an ordinary minimised one. The test also keeps
  // the showMinimized call in MinimizarParaBandeja from leading back here again and again.
  if (evento->type() == QEvent::WindowStateChange && isMinimized() &&
      QSystemTrayIcon::isSystemTrayAvailable()) {
    // Hiding inside the state change confuses some window managers.
    QTimer::singleShot(0, this, [this] {
      // Tested again because the window may have been restored before this queued call ran.
      if (isMinimized()) MinimizarParaBandeja();
    });
  }
}

void JanelaPrincipal::showEvent(QShowEvent* evento) {
  QWidget::showEvent(evento);
  // Each time the window comes back (start, tray) it opens on the server tab.
  if (!evento->spontaneous()) pgGeral_->setCurrentWidget(tsServidor_);
}

bool JanelaPrincipal::ConfirmarFechamento() {
  TLog::SalvarLogInformacao("Tentativa de fechar zandrino");
  // encerrada_ is tested after the answer, since it can change while the question is on screen.
  if (!operador_.Perguntar("Atenção", kTextoFechar, false) || encerrada_) return false;
  std::string usuario;
  // The system may close the program while the box is up (a signal).
  while (usuario.empty() && !encerrada_)
    usuario = operador_.PedirTexto("Atenção", "Informe seu usuário para continuar:", "").value_or("");
  if (encerrada_) return false;
  TLog::SalvarLogInformacao("Zandrino Finalizada pelo usuário: " + usuario);
  return true;
}

void JanelaPrincipal::closeEvent(QCloseEvent* evento) {
  if (encerrada_) {
    evento->accept();
    return;
  }
  if (!ConfirmarFechamento()) {
    // The system ended the program while a box was up. A close event starts out accepted, so
    // returning without ignoring it lets the window close.
    if (encerrada_) return;
    evento->ignore();
    return;
  }
  evento->accept();
  Encerrar();
}

void JanelaPrincipal::FecharPeloSistema(const std::string& usuario) {
  if (encerrada_) return;
  TLog::SalvarLogInformacao("Tentativa de fechar zandrino");
  TLog::SalvarLogInformacao("Zandrino Finalizada pelo usuário: " + usuario);
  // Has to run before close(): it sets encerrada_, and closeEvent then accepts at once instead of
  // asking the operator.
  Encerrar();
  close();
}

void JanelaPrincipal::Encerrar() {
  if (encerrada_) return;
  // Set before the steps below, so a call that arrives while they run returns at once.
  encerrada_ = true;
  // Keeps a pending automatic start from listening again after the close.
  Timer1_->stop();
  TrayIcon_->hide();
  if (acoes_.aoFechar) acoes_.aoFechar();
  // Before the controllers: a request waiting for a box on this thread
  // would otherwise keep the server (and a controller it holds) from stopping.
  if (aoEncerrar_) aoEncerrar_();
  try {
    if (acoes_.liberarControladores) acoes_.liberarControladores();
  } catch (const std::exception& erro) {
    // Only logged, so that the listening below is still stopped when a controller fails to be
    // released.
    TLog::SalvarLog(erro);
  }
  chave_.Parar();
}

}  // namespace zandrino
