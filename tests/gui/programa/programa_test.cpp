// The desktop run from start to end: "/service" listens at once, the TEF
// message windows are offered while the window runs, and SIGTERM closes the
// program in order.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "gui/janela.h"
#include "host/core/programa.h"
#include "host/log/destinos_log.h"
#include "host/settings/settings.h"

namespace zandrino {
namespace {

int PortaLivre() {
  int soquete = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in endereco{};
  endereco.sin_family = AF_INET;
  endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(soquete, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco);
  socklen_t tamanho = sizeof endereco;
  ::getsockname(soquete, reinterpret_cast<sockaddr*>(&endereco), &tamanho);
  ::close(soquete);
  return ntohs(endereco.sin_port);
}

TEST(ProgramaJanelaTest, ServiceStartListensAndSigtermClosesInOrder) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  namespace fs = std::filesystem;
  fs::path pasta = fs::temp_directory_path() / ("gui_programa_" + std::to_string(::getpid()));
  fs::create_directories(pasta);
  DefinirPrograma(pasta.string(), "zandrino");
  auto registro = std::make_shared<RegistroEventosMemoria>();
  DefinirRegistroEventos(registro);
  std::ofstream(CaminhoIni()) << "[DATADOG]\nURL=http://127.0.0.1:9/\n[API_WEB]\nservidor=127.0.0.1:9\n"
                              << "[Servidor]\nporta=" << PortaLivre() << "\n";

  EXPECT_FALSE(PodeMostrarJanela(true));
  EXPECT_TRUE(PodeMostrarJanela(false));
  EXPECT_EQ(AvisoTEFAtual(), nullptr);

  ChaveEscuta chave(EtapasEscuta{});
  // Blocked here too, so the helper thread below never takes the signal itself.
  sigset_t sinais;
  sigemptyset(&sinais);
  sigaddset(&sinais, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &sinais, nullptr);
  std::atomic<bool> avisoOferecido{false};
  std::thread sistema([&] {
    for (int i = 0; i < 1000 && !chave.Escutando(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    avisoOferecido = AvisoTEFAtual() != nullptr;
    ::kill(::getpid(), SIGTERM);
  });
  int argc = 1;
  char nome[] = "zandrino";
  char* argv[] = {nome, nullptr};
  int codigo = ExecutarJanela(argc, argv, chave, true);
  sistema.join();

  EXPECT_EQ(codigo, 0);
  EXPECT_TRUE(avisoOferecido);
  EXPECT_EQ(AvisoTEFAtual(), nullptr);
  EXPECT_FALSE(chave.Escutando());
  bool tentativa = false, finalizada = false;
  for (const auto& entrada : registro->Entradas()) {
    tentativa |= entrada.texto.find("Tentativa de fechar zandrino") != std::string::npos;
    finalizada |= entrada.texto.find("Zandrino Finalizada pelo usuário: ") != std::string::npos;
  }
  EXPECT_TRUE(tentativa);
  EXPECT_TRUE(finalizada);
  AguardarEnviosDatadog(20000);
  fs::remove_all(pasta);
}

}  // namespace
}  // namespace zandrino
