#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/janela_principal.h"
#include "host/listener/chave_escuta.h"
#include "host/operator/operador_roteirizado.h"
#include "platform/event_log/registro_eventos.h"

namespace zandrino::teste {

// Sections and keys of an INI file, names upper-cased (the file's names
// match without regard to case).
using SecoesIni = std::map<std::string, std::map<std::string, std::string>>;

// Runs the event loop until `condicao` holds or `limiteMs` passes.
bool Aguardar(const std::function<bool()>& condicao, int limiteMs = 10000);
// When a modal window opens, hands it to `acao` (on the window's thread).
void AoAbrirModal(std::function<void(QWidget*)> acao);
// Clicks the button with this text (or object name) of a modal window.
void Clicar(QWidget* janela, const QString& texto);
// A TCP port nobody listens on right now.
int PortaLivre();
// Saves a picture of the widget under the test's screenshots folder.
void Capturar(QWidget* widget, const std::string& nome);

// A program folder of its own for each test, with the error log kept in
// memory, the web API on a closed loopback port, a scripted operator and a
// listen switch whose start checks the test controls.
class JanelaTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Replaces the main settings file; the Datadog intake and the web API
  // stay on closed loopback ports unless `conteudo` names them.
  void EscreverIni(const std::string& conteudo);
  SecoesIni LerSecoes() const;
  std::vector<std::string> EntradasLog() const;

  JanelaPrincipal& AbrirJanela(bool iniciarServico = false);
  template <class T>
  T* Controle(const char* nome) {
    T* controle = janela_->findChild<T*>(nome);
    EXPECT_NE(controle, nullptr) << nome;
    return controle;
  }
  void ClicarBotao(const char* nome);

  std::filesystem::path pasta_;
  std::shared_ptr<RegistroEventosMemoria> registro_;
  OperadorRoteirizado operador_;
  bool verificacoesPassam_ = true;
  int prensas_ = 0;
  // Runs inside each press, where the real program waits for the checkout.
  std::function<void()> aoPreparar_;
  AcoesJanela acoes_;
  std::unique_ptr<ChaveEscuta> chave_;
  std::unique_ptr<JanelaPrincipal> janela_;
};

}  // namespace zandrino::teste
