/*
 * Lets an operator run a Serasa query for a document and confirm its result text. The dialog lives
 * on the window's thread, while the query runs on a worker that receives copies of the fields and
 * queues its result back to AoTerminar. While a query runs, the dialog refuses to close or to
 * start another, and confirming is possible only after a successful result for the current
 * document. Request threads get in through JanelaConsultaSerasaQt, which dispatches the dialog and
 * waits for its answer.
 */
#include "gui/janela_consulta_serasa.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include "bureaus/serasa/consultas_serasa.h"
#include "host/operator/operador.h"
#include "platform/base/erro.h"

namespace zandrino {
namespace {

QString Q(const std::string& texto) { return QString::fromStdString(texto); }

// The order is fixed: the index is the radio button's id, is cast to ProdutoSerasa in Consultar
// and picks the heading in AoTerminar.
const char* const kProdutos[] = {"Confirmação de Dados Cadastrais", "Pendência Financeira", "CredNet",
                                 "Administração do Serviço"};
constexpr int kAdministracao = 3;

// Hands the button group back through `botoes`, with ids counting from 0 in list order. The list
// must not be empty, because the first button is checked without a test.
QGroupBox* Grupo(QWidget* dono, const char* nome, const char* titulo, QButtonGroup*& botoes,
                 std::initializer_list<const char*> itens) {
  auto* grupo = new QGroupBox(titulo, dono);
  grupo->setObjectName(nome);
  auto* coluna = new QVBoxLayout(grupo);
  botoes = new QButtonGroup(grupo);
  botoes->setObjectName(nome);
  int i = 0;
  for (const char* item : itens) {
    auto* radio = new QRadioButton(item, grupo);
    radio->setObjectName(QString("%1_%2").arg(nome).arg(i));
    botoes->addButton(radio, i++);
    coluna->addWidget(radio);
  }
  botoes->button(0)->setChecked(true);
  return grupo;
}

}  // namespace

TfmOrvalde::TfmOrvalde(QWidget* dono) : QDialog(dono, Qt::Dialog | Qt::WindowStaysOnTopHint) {
  setObjectName("fmOrvalde");
  setWindowTitle("Consulta CPF/CNPJ pelo integrador Serasa (é necessário ter conta no integrador)");
  resize(kLargura, kAltura);

  grupoConsulta_ = Grupo(this, "rgTipoConsulta", "Tipo Consulta", rgTipoConsulta_,
                         {kProdutos[0], kProdutos[1], kProdutos[2], kProdutos[3]});
  grupoCDC_ = Grupo(this, "rgTipoCDC", "Confirmação Dados Cadastrais", rgTipoCDC_,
                    {"Pessoa Física Simplificada", "Pessoa Física Estendida", "Pessoa Física NFE",
                     "Pessoa Jurídica NFE"});
  grupoAdmin_ = Grupo(this, "rgAdmin", "Admin", rgAdmin_, {"Saldo", "Extrato detalhado"});
  // Matches the product selected at the start, item 0; later changes go through MostrarOpcoes.
  grupoAdmin_->hide();
  connect(rgTipoConsulta_, &QButtonGroup::idClicked, this, [this](int) { MostrarOpcoes(); });

  auto* lbdocto = new QLabel("Documento:", this);
  lbdocto->setObjectName("lbdocto");
  edDocto_ = new QLineEdit(this);
  edDocto_->setObjectName("edDocto");
  edDocto_->setAlignment(Qt::AlignRight);
  // A result belongs to the document it was asked for: another document
  // cannot be confirmed with it, and asking for it is no second payment.
  connect(edDocto_, &QLineEdit::textChanged, this, [this] {
    // The button is created further down, which works because no text is set on the field before
    // the constructor ends.
    btConfirmar_->setEnabled(false);
    bConsultaOK_ = false;
  });
  auto* lbl1 = new QLabel("Estado:", this);
  lbl1->setObjectName("lbl1");
  lblUF_ = new QLabel(this);
  lblUF_->setObjectName("lblUF");

  btConsultar_ = new QPushButton("Consultar &SERASA", this);
  btConsultar_->setObjectName("btConsultar");
  connect(btConsultar_, &QPushButton::clicked, this, [this] { Consultar(); });
  btConfirmar_ = new QPushButton("&Confirmar ", this);
  btConfirmar_->setObjectName("btConfirmar");
  btConfirmar_->setToolTip("Confirma a Inclusão / Alteração");
  btConfirmar_->setEnabled(false);
  connect(btConfirmar_, &QPushButton::clicked, this, &QDialog::accept);
  btDesistir_ = new QPushButton("&Desistir", this);
  btDesistir_->setObjectName("btDesistir");
  // Connected to the override, so giving up passes the check for a running query.
  connect(btDesistir_, &QPushButton::clicked, this, &TfmOrvalde::reject);

  mmRetornoConsulta_ = new QPlainTextEdit(this);
  mmRetornoConsulta_->setObjectName("mmRetornoConsulta");
  mmRetornoConsulta_->setReadOnly(true);
  // Wrapping is off and the font has a fixed pitch so that text laid out in columns stays aligned.
  mmRetornoConsulta_->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont fixa("Courier New");
  fixa.setStyleHint(QFont::Monospace);
  fixa.setFixedPitch(true);
  mmRetornoConsulta_->setFont(fixa);

  auto* esquerda = new QVBoxLayout;
  esquerda->addWidget(grupoConsulta_);
  esquerda->addWidget(grupoCDC_);
  esquerda->addWidget(grupoAdmin_);
  esquerda->addStretch();
  auto* documento = new QHBoxLayout;
  documento->addWidget(lbdocto);
  documento->addWidget(edDocto_);
  documento->addSpacing(16);
  documento->addWidget(lbl1);
  documento->addWidget(lblUF_);
  documento->addStretch();
  documento->addWidget(btConsultar_);
  auto* direita = new QVBoxLayout;
  direita->addLayout(documento);
  direita->addWidget(mmRetornoConsulta_, 1);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  botoes->addWidget(btConfirmar_);
  botoes->addWidget(btDesistir_);
  direita->addLayout(botoes);
  auto* geral = new QHBoxLayout(this);
  geral->addLayout(esquerda);
  geral->addLayout(direita, 1);
}

TfmOrvalde::~TfmOrvalde() {
  // The worker never waits for this thread (its boxes are shown here after
  // it ends), so joining is bounded by the call's own time-out.
  if (trabalhador_.joinable()) trabalhador_.join();
}

// Items 1 and 2 have no options of their own, so both side groups are hidden for them.
void TfmOrvalde::MostrarOpcoes() {
  const int item = rgTipoConsulta_->checkedId();
  grupoCDC_->setVisible(item == 0);
  grupoAdmin_->setVisible(item == kAdministracao);
}

serasa::TRetornoConsulta TfmOrvalde::ExibirConsulta(const std::string& pDocto, const std::string& pEstado) {
  // Reset here as well as in textChanged, since setting the same document again sends no signal.
  bConsultaOK_ = false;
  serasa::TRetornoConsulta retorno;
  edDocto_->setText(Q(pDocto));
  lblUF_->setText(Q(pEstado));
  btConfirmar_->setEnabled(false);
  if (auto* tela = QGuiApplication::primaryScreen())
    move(tela->availableGeometry().center() - rect().center());
  show();
  raise();
  activateWindow();
  if (exec() == QDialog::Accepted) {
    // The memo keeps lines apart with LF; the result's lines end in CR LF.
    retorno.rcMensagem = mmRetornoConsulta_->toPlainText().replace("\n", "\r\n").toStdString();
    // Set only on confirmation. The text handed back includes the product heading that AoTerminar
    // puts on its first line.
    retorno.rcOK = true;
  }
  return retorno;
}

// Reads the fields, starts the worker and returns at once; the outcome arrives later in
// AoTerminar.
void TfmOrvalde::Consultar() {
  if (consultando_) return;
  const int produto = rgTipoConsulta_->checkedId();
  // Asks first when a successful result is still unconfirmed, because a new query is charged
  // again. Administration items skip the question.
  if (bConsultaOK_ && produto != kAdministracao &&
      !Operador().Perguntar("Atenção",
                            "Consulta anterior não foi gravada, deseja fazer nova Consulta?\n"
                            "Atenção: toda consulta é cobrada!",
                            true))
    return;
  bConsultaOK_ = false;
  // The casts rely on the radio order matching the enum values. All three choices are read
  // whatever the product, including those in hidden groups.
  const auto tipo = static_cast<serasa::ProdutoSerasa>(produto);
  const auto tipoCDC = static_cast<serasa::TTipoCDC>(rgTipoCDC_->checkedId());
  const auto tipoAdm = static_cast<serasa::TTipoAdm>(rgAdmin_->checkedId());
  // Copied here because widgets may be read only on the window's thread.
  const std::string documento = edDocto_->text().toStdString();
  const std::string estado = lblUF_->text().toStdString();
  // Assigning to a std::thread that is still joinable ends the program. The earlier worker has
  // already queued its result, so this wait is short.
  if (trabalhador_.joinable()) trabalhador_.join();
  Ocupado(true);
  QPointer<TfmOrvalde> janela(this);
  trabalhador_ = std::thread([janela, tipo, tipoCDC, tipoAdm, documento, estado, produto] {
    serasa::ResultadoConsulta resultado;
    // An exception leaving the thread function would end the program, so failures become a result
    // like any other.
    try {
      resultado = serasa::ConsultarProduto(tipo, tipoCDC, tipoAdm, documento, estado);
    } catch (const std::exception& erro) {
      // Settings that cannot be read or written back: the query did not run.
      resultado = serasa::ResultadoFalha(erro.what(), true);
    }
    // The window outlives its worker (its destructor joins it), so the
    // queued call always finds it.
    QMetaObject::invokeMethod(
        janela.data(), [janela, resultado, produto] { if (janela) janela->AoTerminar(resultado, produto); },
        Qt::QueuedConnection);
  });
}

// Runs on the window's thread, where message boxes may be shown. Notices come first, even for an
// interrupted query.
void TfmOrvalde::AoTerminar(const serasa::ResultadoConsulta& resultado, int produto) {
  Ocupado(false);
  for (const serasa::AvisoOperador& aviso : resultado.avisos) Operador().Informar(aviso.titulo, aviso.texto);
  // Leaves the memo as it was, but Ocupado has switched confirming off and nothing here switches
  // it back on.
  if (resultado.interrompida) return;
  mmRetornoConsulta_->clear();
  if (resultado.retorno.rcOK) {
    QString texto = QString(kProdutos[produto]) + "\n" + Q(resultado.retorno.rcMensagem);
    // The memo works with LF, so with CredNet a message "A\r\nB" is shown as "CredNet\nA\nB";
    // ExibirConsulta restores the CR LF on confirmation.
    mmRetornoConsulta_->setPlainText(texto.replace("\r\n", "\n"));
    // Makes Consultar ask before another charged query, until the document changes or a new query
    // starts.
    bConsultaOK_ = true;
  }
  btConfirmar_->setEnabled(resultado.retorno.rcOK);
}

// Ending the busy state does not enable confirming; AoTerminar decides that from the result.
void TfmOrvalde::Ocupado(bool ocupado) {
  consultando_ = ocupado;
  btConsultar_->setEnabled(!ocupado);
  btDesistir_->setEnabled(!ocupado);
  if (ocupado) btConfirmar_->setEnabled(false);
  setCursor(ocupado ? Qt::WaitCursor : Qt::ArrowCursor);
}

// The Esc key arrives here too, so it cannot close the dialog during a query.
void TfmOrvalde::reject() {
  if (!consultando_) QDialog::reject();
}

void TfmOrvalde::closeEvent(QCloseEvent* evento) {
  // The title bar's close button is refused in the same way, since destroying the dialog would
  // block the window's thread until the worker ended.
  if (consultando_) {
    evento->ignore();
    return;
  }
  QDialog::closeEvent(evento);
}

serasa::TRetornoConsulta JanelaConsultaSerasaQt::ExibirConsulta(const std::string& pDocto, const std::string& pEstado) {
  // Shared with the queued action, which may still be writing after Executar has given up waiting.
  auto retorno = std::make_shared<serasa::TRetornoConsulta>();
  const bool mostrada = despacho_->Executar([retorno, pDocto, pEstado] {
    // Built inside the action so that its widgets are created, used and destroyed on the window's
    // thread.
    TfmOrvalde janela;
    *retorno = janela.ExibirConsulta(pDocto, pEstado);
  });
  // False means the dispatcher closed before the dialog finished, so there is no answer to return.
  if (!mostrada) throw EZandrino("A janela de consulta Serasa não pôde ser exibida: Zandrino está sendo encerrada");
  return *retorno;
}

void OferecerJanelaConsultaSerasa(std::shared_ptr<DespachoJanela> despacho) {
  serasa::DefinirFabricaJanelaConsultaSerasa(
      [despacho]() -> std::unique_ptr<serasa::IJanelaConsultaSerasa> {
        return std::make_unique<JanelaConsultaSerasaQt>(despacho);
      });
}

void RetirarJanelaConsultaSerasa() { serasa::DefinirFabricaJanelaConsultaSerasa(nullptr); }

}  // namespace zandrino
