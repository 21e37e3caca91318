// rfid-sim: plays the shop's RFID reader service (ItagRFIDMonitor and the PDV
// middleware) on 127.0.0.1 until interrupted.
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "simulador_rfid.h"

namespace {

constexpr const char* kUso =
    "uso: rfid-sim [--mode normal|fail500|fail500text|silent] [--port-file F] [--tags EPC1,EPC2,...]\n"
    "  ouve numa porta livre de 127.0.0.1; a porta vai para a saída e para --port-file.\n";

}  // namespace

int main(int argc, char** argv) {
  using zandrino::sim::ModoRfid;
  ModoRfid modo = ModoRfid::Normal;
  std::string arquivoPorta;
  std::vector<std::string> etiquetas;
  for (int i = 1; i < argc; ++i) {
    const std::string nome = argv[i];
    if (i + 1 >= argc) {
      std::fputs(kUso, stderr);
      return 2;
    }
    const std::string valor = argv[++i];
    if (nome == "--mode") {
      if (valor == "normal") modo = ModoRfid::Normal;
      else if (valor == "fail500") modo = ModoRfid::Falha500;
      else if (valor == "fail500text") modo = ModoRfid::Falha500Texto;
      else if (valor == "silent") modo = ModoRfid::Mudo;
      else {
        std::fputs(kUso, stderr);
        return 2;
      }
    } else if (nome == "--port-file") {
      arquivoPorta = valor;
    } else if (nome == "--tags") {
      size_t inicio = 0;
      while (inicio <= valor.size()) {
        const size_t fim = valor.find(',', inicio);
        const std::string epc = valor.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
        if (!epc.empty()) etiquetas.push_back(epc);
        if (fim == std::string::npos) break;
        inicio = fim + 1;
      }
    } else {
      std::fputs(kUso, stderr);
      return 2;
    }
  }
  sigset_t sinais;
  sigemptyset(&sinais);
  sigaddset(&sinais, SIGINT);
  sigaddset(&sinais, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &sinais, nullptr);  // before the server's threads start
  try {
    zandrino::sim::SimuladorRfid simulador;
    simulador.DefinirModo(modo);
    if (!etiquetas.empty()) simulador.DefinirEtiquetas(etiquetas);
    std::printf("rfid-sim escutando na porta %d\n", simulador.Porta());
    std::fflush(stdout);
    if (!arquivoPorta.empty()) {
      // Written aside and renamed, so a reader never sees half a number.
      const std::string temporario = arquivoPorta + ".tmp";
      std::ofstream(temporario) << simulador.Porta() << "\n";
      std::rename(temporario.c_str(), arquivoPorta.c_str());
    }
    int sinal = 0;
    sigwait(&sinais, &sinal);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "rfid-sim: %s\n", e.what());
    return 1;
  }
  return 0;
}
