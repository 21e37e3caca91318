/*
 * Shows TEF messages in two frameless windows: a notice that is created at the first message and
 * reused, and a modal box built anew for every timed message. AvisoTEFQt passes both jobs to
 * DespachoJanela, so widgets are touched on the window's thread while the calling thread waits.
 * The latest notice text is also kept under a mutex, which lets RetornaMensagem answer without
 * that thread. The modal box takes its wait before it is shown, because showing it is what starts
 * the countdown.
 */
#include "gui/aviso_tef_qt.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "gui/logotipo.h"

namespace zandrino {
namespace {

// Centre of the main window when it is on screen, else of the screen: the
// main window usually lives in the notification area.
void Centralizar(QWidget* janela, QWidget* referencia) {
  // Stays invalid when there is neither a visible reference nor a screen, and the window is then
  // not moved.
  QRect area;
  if (referencia && referencia->isVisible() && !referencia->isMinimized()) {
    area = referencia->frameGeometry();
  } else if (auto* tela = QGuiApplication::primaryScreen()) {
    area = tela->availableGeometry();
  }
  // For the 511 x 267 notice on a 1920 x 1080 area at the origin, (959, 539) - (255, 133) puts its
  // corner at (704, 406).
  if (area.isValid()) janela->move(area.center() - janela->rect().center());
}

QLabel* Logo(QWidget* dono) {
  auto* imagem = new QLabel(dono);
  imagem->setObjectName("imgLogo");
  imagem->setPixmap(LogoZandrino(48));
  imagem->setFixedSize(48, 48);
  return imagem;
}

}  // namespace

// Has no parent widget, so destroying the main window does not destroy it; AvisoTEFQt must free
// it.
TfrmTEFAviso::TfrmTEFAviso(QWidget* principal)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool),
      principal_(principal) {
  setObjectName("frmTEFAviso");
  setWindowTitle("Aviso");
  setFixedSize(kLargura, kAltura);
  auto* logo = Logo(this);
  logo->move(kLargura - 48 - 18, 14);

  lblMensagem_ = new QLabel(this);
  lblMensagem_->setObjectName("lblMensagem");
  lblMensagem_->setGeometry((kLargura - 489) / 2, 70, 489, 170);
  lblMensagem_->setAlignment(Qt::AlignCenter);
  lblMensagem_->setWordWrap(true);
  lblMensagem_->setContentsMargins(4, 4, 4, 4);
  QFont fonte("Tahoma");
  fonte.setPointSize(12);
  lblMensagem_->setFont(fonte);
  lblMensagem_->setStyleSheet("color: red;");
}

// Centres only when the notice was hidden, so a run of messages changes the text without moving
// the window.
void TfrmTEFAviso::AtualizaMensagem(const std::string& pMensagem) {
  lblMensagem_->setText(QString::fromStdString(pMensagem));
  lblMensagem_->show();
  if (!isVisible()) {
    Centralizar(this, principal_);
    show();
  }
  raise();
  // Paints at once instead of waiting for the event loop, which may be busy while a message is
  // due.
  repaint();
}

std::string TfrmTEFAviso::RetornaMensagem() const { return lblMensagem_->text().toStdString(); }

void TfrmTEFAviso::showEvent(QShowEvent* evento) {
  QPainterPath contorno;
  contorno.addRoundedRect(QRectF(rect()), 17.5, 17.5);
  // Pixels outside the rounded outline are neither drawn nor clickable. Computing the mask on show
  // is enough because the size is fixed.
  setMask(QRegion(contorno.toFillPolygon().toPolygon()));
  QWidget::showEvent(evento);
}

void TfrmTEFAviso::paintEvent(QPaintEvent*) {
  QPainter pintor(this);
  pintor.drawPixmap(0, 0, FundoMensagem(width(), height()));
}

// Hiding keeps the window and its text; the next AtualizaMensagem centres it and shows it again.
void TfrmTEFAviso::mousePressEvent(QMouseEvent*) { hide(); }

TfrmTEFMensagem::TfrmTEFMensagem(QWidget* dono)
    : QDialog(dono, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName("frmTEFMensagem");
  setModal(true);
  resize(kLargura, kAltura);

  auto* pnlMensagem = new QWidget(this);
  pnlMensagem->setObjectName("pnlMensagem");
  QFont fonte = font();
  fonte.setBold(true);
  fonte.setPixelSize(19);
  pnlMensagem->setFont(fonte);

  auto* topo = new QHBoxLayout;
  topo->addStretch();
  topo->addWidget(Logo(pnlMensagem));

  lblMensagem_ = new QLabel(pnlMensagem);
  lblMensagem_->setObjectName("lblMensagem");
  lblMensagem_->setAlignment(Qt::AlignCenter);
  lblMensagem_->setWordWrap(true);
  // Mouse and key presses on a child reach that child first, so the dialog watches the label and
  // the button through eventFilter.
  lblMensagem_->installEventFilter(this);

  btnOK_ = new QPushButton("OK", pnlMensagem);
  btnOK_->setObjectName("btnOK");
  btnOK_->setDefault(true);
  btnOK_->setMinimumSize(140, 36);
  btnOK_->installEventFilter(this);
  connect(btnOK_, &QPushButton::clicked, this, &QDialog::accept);

  auto* rodape = new QHBoxLayout;
  rodape->addStretch();
  rodape->addWidget(btnOK_);
  rodape->addStretch();

  auto* painel = new QVBoxLayout(pnlMensagem);
  painel->addLayout(topo);
  painel->addWidget(lblMensagem_, 1);
  painel->addLayout(rodape);
  auto* externo = new QVBoxLayout(this);
  externo->setContentsMargins(12, 12, 12, 16);
  externo->addWidget(pnlMensagem);

  tmrEspera_ = new QTimer(this);
  tmrEspera_->setObjectName("tmrEspera");
  tmrEspera_->setInterval(1000);
  connect(tmrEspera_, &QTimer::timeout, this, [this] { Tique(); });
}

void TfrmTEFMensagem::Mensagem(const std::string& texto) {
  QString mensagem = QString::fromStdString(texto);
  lblMensagem_->setText(mensagem);
  // A message of several lines grows the window by a line height for every
  // character before the first line break, as the manager's texts expect.
  int quebra = mensagem.indexOf('\r');
  // A '\r' at index 4 adds five line heights: with an "H" 14 pixels high the window becomes 299 +
  // 5 * 14 = 369 high. Text without '\r' leaves the size as it was.
  if (quebra >= 0) {
    int alturaH = QFontMetrics(lblMensagem_->font()).boundingRect("H").height();
    resize(kLargura, kAltura + (quebra + 1) * alturaH);
  }
}

bool TfrmTEFMensagem::Contando() const { return tmrEspera_->isActive(); }

void TfrmTEFMensagem::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  Centralizar(this, parentWidget());
  if (tempoEspera_ > 0) {
    // Rounds up to whole seconds, so 2500 ms counts from 3 and 1 ms still counts from 1. A wait of
    // zero or less starts no timer.
    restante_ = (tempoEspera_ + 999) / 1000;
    btnOK_->setText(QString("OK (%1)").arg(restante_));
    tmrEspera_->start();
  }
}

// Runs once a second: starting from 3, the button shows 2, then 1, and the third tick closes the
// dialog with the same result as OK.
void TfrmTEFMensagem::Tique() {
  if (--restante_ <= 0) {
    tmrEspera_->stop();
    accept();
    return;
  }
  btnOK_->setText(QString("OK (%1)").arg(restante_));
}

// After this the dialog stays open until the operator closes it. Calling it with no countdown
// running changes nothing visible.
void TfrmTEFMensagem::PararContagem() {
  tmrEspera_->stop();
  btnOK_->setText("OK");
}

void TfrmTEFMensagem::paintEvent(QPaintEvent*) {
  QPainter pintor(this);
  pintor.drawPixmap(0, 0, FundoMensagem(width(), height()));
  pintor.setPen(QColor(0x0b, 0x3d, 0x7a));
  // The outline of a drawn rectangle falls one pixel beyond its width and height, so without the
  // -1 the right and bottom edges would be cut off.
  pintor.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TfrmTEFMensagem::mousePressEvent(QMouseEvent* evento) {
  PararContagem();
  QDialog::mousePressEvent(evento);
}

bool TfrmTEFMensagem::eventFilter(QObject* objeto, QEvent* evento) {
  // Only stops the countdown; the event still goes on to its target, so a key that presses OK
  // keeps working.
  if ((objeto == lblMensagem_ && evento->type() == QEvent::MouseButtonPress) ||
      (objeto == btnOK_ && evento->type() == QEvent::KeyPress))
    PararContagem();
  return QDialog::eventFilter(objeto, evento);
}

AvisoTEFQt::AvisoTEFQt(std::shared_ptr<DespachoJanela> despacho, QWidget* principal)
    : despacho_(std::move(despacho)), principal_(principal) {}

// The last holder may release this object on another thread, so the deletion is left to the
// window's own event loop. After FecharJanelas the pointer is already null.
AvisoTEFQt::~AvisoTEFQt() {
  if (aviso_) aviso_->deleteLater();
}

// Deletes immediately, hence only on the window's thread. The QPointer clears itself, so a second
// call does nothing.
void AvisoTEFQt::FecharJanelas() { delete aviso_.data(); }

void AvisoTEFQt::AtualizaMensagem(const std::string& mensagem) {
  {
    // Released before the dispatch below: holding it while waiting would block a RetornaMensagem
    // call made on the window's thread.
    std::lock_guard lock(guarda_);
    texto_ = mensagem;
  }
  despacho_->Executar([this, mensagem] {
    if (!aviso_) aviso_ = new TfrmTEFAviso(principal_);
    aviso_->AtualizaMensagem(mensagem);
    // Handles the pending show and paint events before returning, which matters when the caller is
    // itself on the window's thread and keeps the loop busy.
    QCoreApplication::processEvents();
  });
}

std::string AvisoTEFQt::RetornaMensagem() const {
  std::lock_guard lock(guarda_);
  return texto_;
}

// Blocks the caller until the box is closed by the operator or by its countdown, unless the
// dispatcher closes first.
void AvisoTEFQt::MensagemTemporizada(const std::string& mensagem, int tempoEsperaMs) {
  QPointer<QWidget> dono = principal_;
  despacho_->Executar([dono, mensagem, tempoEsperaMs] {
    // A hidden main window is not used as parent; the box is then centred on the screen.
    TfrmTEFMensagem janela(dono && dono->isVisible() ? dono.data() : nullptr);
    janela.Mensagem(mensagem);
    // Must come before exec, since showEvent reads the wait to decide whether to count down.
    janela.TempoEspera(tempoEsperaMs);
    janela.exec();
  });
}

}  // namespace zandrino
