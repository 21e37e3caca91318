#include "gui/janela.h"

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <clocale>
#include <QMetaObject>
#include <QTimer>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <thread>

#include "gui/aviso_tef_qt.h"
#include "gui/despacho_janela.h"
#include "gui/janela_consulta_navegador.h"
#include "gui/janela_consulta_serasa.h"
#include "gui/janela_principal.h"
#include "gui/janela_receita_federal.h"
#include "gui/navegador_embutido.h"
#include "gui/operador_qt.h"
#include "host/log/destinos_log.h"

namespace zandrino {
namespace {

std::mutex guardaAviso;
std::shared_ptr<IAvisoTEF> avisoAtual;

void DefinirAviso(std::shared_ptr<IAvisoTEF> aviso) {
  std::lock_guard lock(guardaAviso);
  avisoAtual = std::move(aviso);
}

bool Definida(const char* variavel) {
  const char* valor = std::getenv(variavel);
  return valor && *valor;
}

std::string UsuarioSistema() {
  if (auto* conta = getpwuid(getuid())) return conta->pw_name;
  return std::to_string(getuid());
}

// SIGINT and SIGTERM are the system closing the program: they are blocked in
// every thread and noted here; the window's thread looks at the note and
// closes in order.
class VigiaSinais {
 public:
  VigiaSinais() {
    sigemptyset(&sinais_);
    sigaddset(&sinais_, SIGINT);
    sigaddset(&sinais_, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &sinais_, nullptr);
    linha_ = std::thread([this] {
      const timespec espera{0, 200'000'000};
      while (!parar_)
        if (sigtimedwait(&sinais_, nullptr, &espera) > 0) recebido_ = true;
    });
  }
  ~VigiaSinais() {
    parar_ = true;
    linha_.join();
  }
  bool Recebido() const { return recebido_; }

 private:
  sigset_t sinais_;
  std::atomic<bool> parar_{false};
  std::atomic<bool> recebido_{false};
  std::thread linha_;
};

}  // namespace

bool PodeMostrarJanela(bool semJanela) {
  if (semJanela) return false;
  return Definida("DISPLAY") || Definida("WAYLAND_DISPLAY") || Definida("QT_QPA_PLATFORM");
}

std::shared_ptr<IAvisoTEF> AvisoTEFAtual() {
  std::lock_guard lock(guardaAviso);
  return avisoAtual;
}

int ExecutarJanela(int& argc, char** argv, ChaveEscuta& chave, bool iniciarServico, AcoesJanela acoes) {
  // Blocked before Qt starts its own threads, so they all inherit the mask.
  VigiaSinais vigia;

  PrepararNavegadorEmbutido();
  QApplication aplicacao(argc, argv);
  // Qt has just set the desktop's locale for the whole process (pt_BR writes
  // "12,50"). Our numbers never read it, but a library that does (libxml2's
  // number formatting, a stray printf) must see the wire format's dot.
  std::setlocale(LC_NUMERIC, "C");
  aplicacao.setApplicationName("Zandrino");
  // The window lives hidden in the notification area; closing a message box
  // then must not end the program.
  aplicacao.setQuitOnLastWindowClosed(false);

  auto despacho = std::make_shared<DespachoJanela>();
  auto operador = std::make_shared<OperadorQt>(despacho);
  DefinirOperador(operador);
  OferecerJanelaConsultaSerasa(despacho);
  DefinirJanelaReceitaFederal(std::make_shared<JanelaReceitaFederalQt>(despacho));

  int codigo = 0;
  {
    // Offered before the window exists: with "/service" the first press, and
    // the TEF controller it makes, happen while the window is being built.
    auto aviso = std::make_shared<AvisoTEFQt>(despacho, nullptr);
    DefinirAviso(aviso);
    JanelaPrincipal janela(chave, *operador, std::move(acoes), iniciarServico);
    aviso->DefinirPrincipal(&janela);
    janela.AoEncerrar([despacho] {
      // Requests still waiting for a box get the headless answers now, so
      // the server can stop without waiting for them.
      despacho->Encerrar();
      QCoreApplication::quit();
    });
    QTimer sinais;
    QObject::connect(&sinais, &QTimer::timeout, &janela, [&] {
      if (vigia.Recebido()) janela.FecharPeloSistema(UsuarioSistema());
    });
    sinais.start(250);
    janela.showMinimized();
    if (!janela.Encerrada()) codigo = aplicacao.exec();
    DefinirAviso(nullptr);
    RetirarJanelaConsultaSerasa();
    despacho->Encerrar();
    aviso->FecharJanelas();
    DefinirOperador(std::make_shared<OperadorSemJanela>());
    DefinirJanelaReceitaFederal(nullptr);
  }
  chave.Parar();
  chave.DescarregarLogAcesso();
  AguardarEnviosDatadog(2000);
  return codigo;
}

}  // namespace zandrino
