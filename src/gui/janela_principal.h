#pragma once
#include <QWidget>
#include <atomic>
#include <functional>
#include <thread>
#include <string>

#include "gui/janela.h"
#include "host/operator/operador.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QSystemTrayIcon;
class QTabWidget;
class QTimer;

namespace zandrino {

// The program's one window: the settings tabs of the service and of the
// shop's devices, and the listen switch. Every control carries the object
// name the settings and the operator's manual use (edtPortaServ, cbxModelo…).
class JanelaPrincipal : public QWidget {
 public:
  static constexpr int kLargura = 908;
  static constexpr int kAltura = 483;

  // Builds and loads every tab (the start-up sequence); with `iniciarServico`
  // presses the listen switch before returning. The 500 ms auto-start timer
  // ("Timer1") starts here.
  JanelaPrincipal(ChaveEscuta& chave, IOperador& operador, AcoesJanela acoes, bool iniciarServico,
                  QWidget* pai = nullptr);
  ~JanelaPrincipal() override;

  // One press of the listen switch; an error is shown to the operator. The
  // press runs on the window's worker (it waits for the checkout and joins
  // the server), so a request waiting for a box here is never dead-locked;
  // the switch is disabled until it ends, then `depois` runs here.
  void PressionarEscuta(std::function<void()> depois = {});
  // Whether a press or an "Ativar" is still running on the worker.
  bool Ocupada() const { return trabalhando_; }
  // The auto-start, once: presses the switch when not listening and the
  // settings ask for it, then goes to the notification area.
  void IniciarAutomaticamente();
  // The device description "Ativar" hands on, from the ECF tab as it stands.
  TEquipamento EquipamentoDaAba() const;
  // Closes without asking, for the system (a signal): logs both close
  // entries under `usuario`, frees the controllers and stops the server.
  void FecharPeloSistema(const std::string& usuario);
  // Runs once when the close is decided, before the controllers are freed
  // and the server stops.
  void AoEncerrar(std::function<void()> acao) { aoEncerrar_ = std::move(acao); }
  bool Encerrada() const { return encerrada_; }

  void MinimizarParaBandeja();
  void RestaurarDaBandeja();

 protected:
  void closeEvent(QCloseEvent* evento) override;
  void changeEvent(QEvent* evento) override;
  void showEvent(QShowEvent* evento) override;

 private:
  // Runs `trabalho` on the worker, then `depois` on the window's thread.
  // False (nothing runs) while an earlier one is still running.
  bool EmSegundoPlano(std::function<void()> trabalho, std::function<void()> depois);

  std::thread trabalhador_;
  std::atomic<bool> trabalhando_{false};

  // Builders, one per tab.
  QWidget* CriarAbaServidor();
  QWidget* CriarAbaECF();
  QWidget* CriarAbaTEF();
  QWidget* CriarAbaRelatorios();
  QWidget* CriarAbaEPC();
  QWidget* CriarAbaIShopp();
  QWidget* CriarAbaCheque();
  QWidget* CriarAbaBalanca();
  QWidget* CriarAbaEtiqueta();

  // Loads and saves, one per tab, each key on its own.
  void CarregarServidor();
  void SalvarServidor();
  void CarregarECF();
  void SalvarECF();
  void CarregarTEF();
  void SalvarTEF();
  void CarregarImpressoraRelatorio();
  void SalvarRelatorios();
  void CarregarEPC();
  void SalvarEPC();
  void CarregarIShopp();
  void SalvarIShopp();
  void CarregarCheque();
  void SalvarCheque();
  void CarregarBalancaACBr();
  void SalvarBalancaACBr();
  void CarregarBalancaPadrao();
  void SalvarBalancaPadrao();
  void CarregarEtiqueta();
  void CarregarListaRelatorios();

  void AtivarECF();
  void MudarGerenciadorTEF();
  void EscolherImpressora(QLineEdit* destino);
  // The switch's caption and, on the server tab, where the service listens
  // and why the network was not opened.
  void AtualizarLegenda();
  bool ConfirmarFechamento();
  void Encerrar();
  // Runs a handler, showing its error to the operator instead of letting it
  // reach the event loop.
  void Tratar(const std::function<void()>& acao);

  ChaveEscuta& chave_;
  IOperador& operador_;
  AcoesJanela acoes_;
  std::function<void()> aoEncerrar_;
  bool encerrada_ = false;

  QTabWidget* pgGeral_ = nullptr;
  QWidget* tsServidor_ = nullptr;
  QWidget* tsTEF_ = nullptr;
  QPushButton* btnIniciarEscuta_ = nullptr;
  QSystemTrayIcon* TrayIcon_ = nullptr;
  QTimer* Timer1_ = nullptr;

  QLineEdit* edtPortaServ_ = nullptr;
  QLineEdit* edtInterfaces_ = nullptr;
  QLabel* lblEstadoRede_ = nullptr;
  QLineEdit* edtServidor_ = nullptr;
  QCheckBox* cbUsaHttps_ = nullptr;

  QComboBox* cbxModelo_ = nullptr;
  QComboBox* cbxPorta_ = nullptr;
  QSpinBox* seTimeOut_ = nullptr;
  QComboBox* cbbBaudRate_ = nullptr;
  QSpinBox* seNumLinhas_ = nullptr;
  QLineEdit* edtICMS_ = nullptr;

  QComboBox* cbGPTEF_ = nullptr;
  QComboBox* cbLayoutVia_ = nullptr;
  QLineEdit* edtImpressora_ = nullptr;
  QCheckBox* cbCortaPapel_ = nullptr;
  QTabWidget* pgTEF_ = nullptr;
  QLineEdit* edtRequisicao_ = nullptr;
  QLineEdit* edtResposta_ = nullptr;
  QSpinBox* edtQtdeVias_ = nullptr;
  QLineEdit* edtTipoOperacao_ = nullptr;
  QSpinBox* edtTimeoutTEF_ = nullptr;

  QComboBox* cbbRelatorios_ = nullptr;
  QLineEdit* edtImpressoraRelatorio_ = nullptr;
  QLineEdit* edtPathAdobe_ = nullptr;

  QLineEdit* edtIpApiEPC_ = nullptr;
  QLineEdit* edtPortaEPC_ = nullptr;

  QLineEdit* edtDiretorioIshopp_ = nullptr;

  QComboBox* cbModelo_ = nullptr;
  QComboBox* cbPorta_ = nullptr;
  QComboBox* cbBaud_ = nullptr;

  QComboBox* cbModeloBal_ = nullptr;
  QComboBox* cbHandshakeBal_ = nullptr;
  QComboBox* cbParidadeBal_ = nullptr;
  QComboBox* cbStopBal_ = nullptr;
  QSpinBox* seDataBitsBal_ = nullptr;
  QComboBox* cbBaudBal_ = nullptr;
  QComboBox* cbPortaBal_ = nullptr;
  QComboBox* cbAjustaDecimal_ = nullptr;
  QComboBox* cbPortaBalPadrao_ = nullptr;
  QLineEdit* edtDecimalBal_ = nullptr;
  QComboBox* cbProtocoloBal_ = nullptr;

  QComboBox* cbPortaEtiqueta_ = nullptr;
  QComboBox* cbParidadeEtiqueta_ = nullptr;
  QComboBox* cbStopEtiqueta_ = nullptr;
  QLineEdit* edtDataEtiqueta_ = nullptr;
  QLineEdit* edtBaudEtiqueta_ = nullptr;
  QLineEdit* edtReadTimeoutEtiqueta_ = nullptr;
  QLineEdit* edtWriteTimeoutEtiqueta_ = nullptr;
};

}  // namespace zandrino
