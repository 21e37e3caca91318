// Scale reads, timed: over HTTP through the service, or on the driver alone
// (open the port, ask, read, close: what the service does per request).
//
//   bench-balanca --http PORT READS
//   bench-balanca --driver DEVICE MODEL READS
// Prints "mediana_ms=... p99_ms=... leituras=N".
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "peripherals/scale/controller_balanca.h"
#include "platform/serial/porta_serial.h"

namespace {

using Relogio = std::chrono::steady_clock;

void Resumo(std::vector<double> tempos, const char* modo) {
  std::sort(tempos.begin(), tempos.end());
  auto p = [&](double q) { return tempos[std::min(tempos.size() - 1, static_cast<size_t>(q * tempos.size()))]; };
  std::printf("%s mediana_ms=%.3f p99_ms=%.3f leituras=%zu\n", modo, p(0.5), p(0.99), tempos.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "uso: bench-balanca --http PORTA LEITURAS | --driver DISPOSITIVO MODELO LEITURAS\n");
    return 2;
  }
  const std::string modo = argv[1];
  std::vector<double> tempos;
  if (modo == "--http") {
    httplib::Client cliente("127.0.0.1", std::atoi(argv[2]));
    cliente.set_basic_auth("quelmar", "tobruva");
    cliente.set_keep_alive(true);
    int n = std::atoi(argv[3]);
    for (int i = 0; i < n; ++i) {
      auto inicio = Relogio::now();
      auto r = cliente.Get("/balanca/chamapeso?TIPO=0");
      if (!r || r->status != 200) {
        std::fprintf(stderr, "leitura %d falhou: %s\n", i, r ? r->body.c_str() : "sem resposta");
        return 1;
      }
      tempos.push_back(std::chrono::duration<double, std::milli>(Relogio::now() - inicio).count());
    }
  } else if (modo == "--driver" && argc >= 5) {
    zandrino::ConfiguracaoSerial c;
    c.dispositivo = argv[2];
    int modelo = std::atoi(argv[3]), n = std::atoi(argv[4]);
    for (int i = 0; i < n; ++i) {
      auto inicio = Relogio::now();
      auto porta = zandrino::AbrirPortaSerial(c);
      zandrino::TControllerBalanca::LerPesoModelo(*porta, modelo);
      porta.reset();
      tempos.push_back(std::chrono::duration<double, std::milli>(Relogio::now() - inicio).count());
    }
  } else {
    std::fprintf(stderr, "modo desconhecido: %s\n", modo.c_str());
    return 2;
  }
  Resumo(tempos, modo.c_str() + 2);
  return 0;
}
