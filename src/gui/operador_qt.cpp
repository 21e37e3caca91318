/*
 * Puts messages, questions, text prompts and consultation windows on the screen for callers that
 * may be on another thread. Each method wraps its box in a task for the dispatcher and collects
 * any answer through a shared pointer, read once Executar returns. When Executar reports that the
 * task did not run, the same call goes to semJanela_ instead.
 */
#include "gui/operador_qt.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <exception>

#include "gui/janela_consulta_navegador.h"
#include "gui/janela_consulta_servico.h"
#include "platform/base/erro.h"

namespace zandrino {
namespace {

QString Q(const std::string& texto) { return QString::fromStdString(texto); }

// The window usually sits in the notification area: boxes stay on top so the
// operator sees them over the browser.
constexpr Qt::WindowFlags kSobreTudo = Qt::Dialog | Qt::WindowStaysOnTopHint;

}  // namespace

OperadorQt::OperadorQt(std::shared_ptr<DespachoJanela> despacho) : despacho_(std::move(despacho)) {}

void OperadorQt::Informar(const std::string& titulo, const std::string& texto) {
  bool mostrado = despacho_->Executar([titulo, texto] {
    QMessageBox caixa(QMessageBox::Information, Q(titulo.empty() ? "Zandrino" : titulo), Q(texto),
                      QMessageBox::NoButton, nullptr, kSobreTudo);
    caixa.setObjectName("caixaInformacao");
    caixa.addButton("OK", QMessageBox::AcceptRole);
    caixa.exec();
  });
  if (!mostrado) semJanela_.Informar(titulo, texto);
}

bool OperadorQt::Perguntar(const std::string& titulo, const std::string& texto, bool padrao) {
  auto resposta = std::make_shared<bool>(false);
  bool respondido = despacho_->Executar([resposta, titulo, texto, padrao] {
    QMessageBox caixa(QMessageBox::Information, Q(titulo.empty() ? "Zandrino" : titulo), Q(texto),
                      QMessageBox::NoButton, nullptr, kSobreTudo);
    caixa.setObjectName("caixaPergunta");
    auto* sim = caixa.addButton("Sim", QMessageBox::YesRole);
    auto* nao = caixa.addButton("Não", QMessageBox::NoRole);
    sim->setObjectName("btnSim");
    nao->setObjectName("btnNao");
    // padrao only chooses the button that Enter presses; Esc or closing the box counts as "Não"
    // even when padrao is true.
    caixa.setDefaultButton(padrao ? sim : nao);
    caixa.setEscapeButton(nao);
    caixa.exec();
    *resposta = caixa.clickedButton() == sim;
  });
  return respondido ? *resposta : semJanela_.Perguntar(titulo, texto, padrao);
}

std::optional<std::string> OperadorQt::PedirTexto(const std::string& titulo, const std::string& rotulo,
                                                  const std::string& padrao) {
  // Stays empty when the user cancels; confirming a blank box gives a present but empty string, so
  // callers can tell the two apart.
  auto resposta = std::make_shared<std::optional<std::string>>();
  bool respondido = despacho_->Executar([resposta, titulo, rotulo, padrao] {
    QInputDialog caixa(nullptr, kSobreTudo);
    caixa.setObjectName("caixaTexto");
    caixa.setWindowTitle(Q(titulo.empty() ? "Zandrino" : titulo));
    caixa.setLabelText(Q(rotulo));
    caixa.setTextValue(Q(padrao));
    caixa.setOkButtonText("OK");
    caixa.setCancelButtonText("Cancelar");
    if (caixa.exec() == QDialog::Accepted) *resposta = caixa.textValue().toStdString();
  });
  return respondido ? *resposta : semJanela_.PedirTexto(titulo, rotulo, padrao);
}

ResultadoJanelaConsulta OperadorQt::AbrirJanelaConsulta(const PedidoJanelaConsulta& pedido) {
  auto resultado = std::make_shared<ResultadoJanelaConsulta>();
  // Carries an error message from the task back to the caller; empty means that nothing was
  // thrown.
  auto erro = std::make_shared<std::string>();
  bool mostrada = despacho_->Executar([resultado, erro, pedido] {
    // Caught inside the task so the exception does not escape on the window's thread. Only its
    // text crosses over, and it is raised again below as EZandrino whatever its type was.
    try {
      // These two go to the browser window; every other value goes to the service window.
      const bool portal = pedido.janela == JanelaConsulta::BoaVista || pedido.janela == JanelaConsulta::SiteNet;
      *resultado = portal ? MostrarJanelaConsultaNavegador(pedido) : MostrarJanelaConsultaServico(pedido);
    } catch (const std::exception& e) {
      *erro = e.what();
    }
  });
  if (!mostrada) return semJanela_.AbrirJanelaConsulta(pedido);
  if (!erro->empty()) throw EZandrino(*erro);
  return *resultado;
}

}  // namespace zandrino
