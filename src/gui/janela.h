#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fiscal_printer/informacao_ecf.h"
#include "host/listener/chave_escuta.h"
#include "tef/aviso_tef.h"

namespace zandrino {

// What the window asks of the rest of the program. Every member may be left
// empty: the window then skips that step.
struct AcoesJanela {
  // "Ativar" on the ECF tab: makes the fiscal-printer controller from the
  // description when none exists, connects it and answers the text for the
  // operator. An error is shown to the operator.
  std::function<std::string(const TEquipamento& equipamento)> ativarECF;
  // "Enviar Comando" on the label tab.
  std::function<void()> enviarComandoEtiqueta;
  // The close is decided (a person confirmed, or a signal): runs first, to
  // tell the service manager the program is stopping.
  std::function<void()> aoFechar;
  // Close sequence, before the server stops: deactivate and free the shared
  // fiscal-printer and TEF controllers.
  std::function<void()> liberarControladores;
  // Printers offered by the print dialogs (CUPS when empty).
  std::function<std::vector<std::string>()> listarImpressoras;
  // Default printer preselected by the print dialogs (CUPS when empty).
  std::function<std::string()> impressoraPadrao;
};

// Whether the desktop window can run: not asked to stay headless, and a
// display (X11, Wayland, or a platform named by QT_QPA_PLATFORM) exists.
bool PodeMostrarJanela(bool semJanela);

// Runs the desktop program: creates the application and the main window
// (loading every tab; with `iniciarServico` the listen switch is pressed at
// once, else the auto-start runs half a second later), installs the Qt
// operator and the TEF message windows, runs the event loop until the close
// sequence ends (or SIGINT/SIGTERM closes the program for the system), then
// stops the server and flushes the logs. Returns the process exit code.
int ExecutarJanela(int& argc, char** argv, ChaveEscuta& chave, bool iniciarServico,
                   AcoesJanela acoes = {});

// The TEF message windows of the running window, for the TEF controller made
// at each listen press; empty when no window runs (the controller then uses
// its headless default).
std::shared_ptr<IAvisoTEF> AvisoTEFAtual();

}  // namespace zandrino
