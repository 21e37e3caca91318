#pragma once
#include <QDialog>
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "bureaus/serasa/controller_serasa.h"
#include "gui/despacho_janela.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zandrino {

// fmOrvalde: the operator's query of a CPF/CNPJ through the Serasa integrator.
// The query runs on a worker thread so the window keeps painting; its boxes
// are shown here, on the window's thread, once it ends.
class TfmOrvalde : public QDialog {
 public:
  static constexpr int kLargura = 997;
  static constexpr int kAltura = 478;

  explicit TfmOrvalde(QWidget* dono = nullptr);
  ~TfmOrvalde() override;

  // Pre-fills, shows the window on top and modally; rcOK with the memo's
  // text when the operator leaves it with Confirmar.
  serasa::TRetornoConsulta ExibirConsulta(const std::string& pDocto, const std::string& pEstado);
  // "Consultar SERASA": runs the selected product (asks first when a paid
  // result was not confirmed yet).
  void Consultar();
  // Whether a query is running on the worker.
  bool Consultando() const { return consultando_; }
  bool ConsultaOK() const { return bConsultaOK_; }

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* evento) override;

 private:
  void MostrarOpcoes();
  void AoTerminar(const serasa::ResultadoConsulta& resultado, int produto);
  void Ocupado(bool ocupado);

  QButtonGroup* rgTipoConsulta_;
  QButtonGroup* rgTipoCDC_;
  QButtonGroup* rgAdmin_;
  QGroupBox* grupoConsulta_;
  QGroupBox* grupoCDC_;
  QGroupBox* grupoAdmin_;
  QLineEdit* edDocto_;
  QLabel* lblUF_;
  QPlainTextEdit* mmRetornoConsulta_;
  QPushButton* btConsultar_;
  QPushButton* btConfirmar_;
  QPushButton* btDesistir_;
  bool bConsultaOK_ = false;
  std::atomic<bool> consultando_{false};
  std::thread trabalhador_;
};

// The window for the route's controller: each request's window is created,
// shown and freed on the window's thread while the request waits.
class JanelaConsultaSerasaQt : public serasa::IJanelaConsultaSerasa {
 public:
  explicit JanelaConsultaSerasaQt(std::shared_ptr<DespachoJanela> despacho) : despacho_(std::move(despacho)) {}
  serasa::TRetornoConsulta ExibirConsulta(const std::string& pDocto, const std::string& pEstado) override;

 private:
  std::shared_ptr<DespachoJanela> despacho_;
};

// Offers the query window to the Serasa route while the desktop window runs.
void OferecerJanelaConsultaSerasa(std::shared_ptr<DespachoJanela> despacho);
void RetirarJanelaConsultaSerasa();

}  // namespace zandrino
