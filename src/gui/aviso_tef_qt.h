#pragma once
#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <mutex>
#include <string>

#include "gui/despacho_janela.h"
#include "tef/aviso_tef.h"

class QLabel;
class QPushButton;
class QTimer;

namespace zandrino {

// "Aviso": the borderless window with the TEF manager's current message, in
// red, centred on the main window. A click hides it (it has no frame to close).
class TfrmTEFAviso : public QWidget {
 public:
  static constexpr int kLargura = 511;
  static constexpr int kAltura = 267;

  explicit TfrmTEFAviso(QWidget* principal);
  void AtualizaMensagem(const std::string& pMensagem);
  std::string RetornaMensagem() const;

 protected:
  void showEvent(QShowEvent* evento) override;
  void paintEvent(QPaintEvent* evento) override;
  void mousePressEvent(QMouseEvent* evento) override;

 private:
  QPointer<QWidget> principal_;
  QLabel* lblMensagem_;
};

// The modal message window with an "OK" button that can close itself after a
// wait, counting the seconds down on the button.
class TfrmTEFMensagem : public QDialog {
 public:
  static constexpr int kLargura = 548;
  static constexpr int kAltura = 299;

  explicit TfrmTEFMensagem(QWidget* dono);
  void Mensagem(const std::string& texto);
  // Milliseconds until the window closes itself with OK; 0 waits for the operator.
  void TempoEspera(int ms) { tempoEspera_ = ms; }
  QPushButton* BotaoOK() const { return btnOK_; }
  bool Contando() const;

 protected:
  void showEvent(QShowEvent* evento) override;
  void paintEvent(QPaintEvent* evento) override;
  void mousePressEvent(QMouseEvent* evento) override;
  bool eventFilter(QObject* objeto, QEvent* evento) override;

 private:
  void PararContagem();
  void Tique();

  QLabel* lblMensagem_;
  QPushButton* btnOK_;
  QTimer* tmrEspera_;
  int tempoEspera_ = 0;
  int restante_ = 0;
};

// The two TEF message windows for the TEF controller, which calls them from
// request threads: each call runs on the window's thread and waits.
class AvisoTEFQt : public IAvisoTEF {
 public:
  AvisoTEFQt(std::shared_ptr<DespachoJanela> despacho, QWidget* principal);
  ~AvisoTEFQt() override;

  void AtualizaMensagem(const std::string& mensagem) override;
  std::string RetornaMensagem() const override;
  void MensagemTemporizada(const std::string& mensagem, int tempoEsperaMs) override;

  // The window the message windows centre on; set on the window's thread.
  void DefinirPrincipal(QWidget* principal) { principal_ = principal; }
  // Frees the message window, on the window's thread before the application
  // goes away (the controllers may keep this object longer).
  void FecharJanelas();
  // The message window, once a message created it (tests, screenshots).
  TfrmTEFAviso* JanelaAviso() const { return aviso_; }

 private:
  std::shared_ptr<DespachoJanela> despacho_;
  QPointer<QWidget> principal_;
  QPointer<TfrmTEFAviso> aviso_;
  mutable std::mutex guarda_;
  std::string texto_;
};

}  // namespace zandrino
