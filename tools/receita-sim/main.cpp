// receita-sim: serves the Receita Federal's CNPJ registration-card pages on
// 127.0.0.1 until interrupted (see simulador_receita.h; the captcha is always
// the same text).
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "simulador_receita.h"

int main(int argc, char** argv) {
  std::string arquivoPorta;
  int porta = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string nome = argv[i];
    if (nome == "--port-file" && i + 1 < argc) {
      arquivoPorta = argv[++i];
    } else if (nome == "--port" && i + 1 < argc) {
      porta = std::atoi(argv[++i]);
    } else {
      std::fputs("uso: receita-sim [--port N] [--port-file F]\n  ouve em 127.0.0.1 (sem --port, numa porta livre).\n", stderr);
      return 2;
    }
  }
  sigset_t sinais;
  sigemptyset(&sinais);
  sigaddset(&sinais, SIGINT);
  sigaddset(&sinais, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &sinais, nullptr);  // before the server's threads start
  try {
    zandrino::sim::SimuladorReceita simulador(porta);
    std::printf("receita-sim escutando em %s (captcha %s)\n", simulador.Endereco().c_str(),
                zandrino::sim::SimuladorReceita::kCaptcha);
    std::fflush(stdout);
    if (!arquivoPorta.empty()) {
      const std::string temporario = arquivoPorta + ".tmp";
      std::ofstream(temporario) << simulador.Porta() << "\n";
      std::rename(temporario.c_str(), arquivoPorta.c_str());
    }
    int sinal = 0;
    sigwait(&sinais, &sinal);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "receita-sim: %s\n", e.what());
    return 1;
  }
  return 0;
}
