// mfe-sim --entrada DIR --saida DIR --sat LIB --estado DIR
// Serves the integrador's folders until SIGTERM or SIGINT.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "simulador_mfe.h"

namespace {
std::atomic<bool> parar{false};
void Parar(int) { parar = true; }
}  // namespace

int main(int argc, char** argv) {
  std::string entrada, saida, sat, estado;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string chave = argv[i];
    if (chave == "--entrada") entrada = argv[i + 1];
    else if (chave == "--saida") saida = argv[i + 1];
    else if (chave == "--sat") sat = argv[i + 1];
    else if (chave == "--estado") estado = argv[i + 1];
  }
  if (entrada.empty() || saida.empty() || estado.empty()) {
    std::fprintf(stderr, "uso: mfe-sim --entrada DIR --saida DIR --estado DIR [--sat BIBLIOTECA]\n");
    return 2;
  }
  std::signal(SIGTERM, Parar);
  std::signal(SIGINT, Parar);
  zandrino::mfesim::SimuladorMFE simulador(entrada, saida, sat, estado);
  std::printf("mfe-sim: entrada %s, saida %s\n", entrada.c_str(), saida.c_str());
  std::fflush(stdout);
  simulador.Rodar(parar);
  return 0;
}
