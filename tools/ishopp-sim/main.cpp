// ishopp-sim: stands in for iShoppClient.jar. Started in the exchange folder
// (as the service starts the mall's client), it reads ISHOPP.ENV and writes
// ISHOPP.RET (Windows-1252, CR LF) by the rules of regras_ishopp.h.
//
//   ishopp-sim [--silencioso] [--atraso MS] [--fica-aberto]
//
//   --silencioso   reads the request and ends without an answer
//   --atraso MS    waits MS milliseconds before answering
//   --fica-aberto  keeps running after answering, until it is ended
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "platform/base/arquivo_atomico.h"
#include "platform/tef/protocolo_tef.h"
#include "regras_ishopp.h"

int main(int argc, char** argv) {
  bool silencioso = false;
  bool ficaAberto = false;
  long atrasoMs = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--silencioso") == 0) {
      silencioso = true;
    } else if (std::strcmp(argv[i], "--fica-aberto") == 0) {
      ficaAberto = true;
    } else if (std::strcmp(argv[i], "--atraso") == 0 && i + 1 < argc) {
      atrasoMs = std::strtol(argv[++i], nullptr, 10);
    } else {
      std::fprintf(stderr, "uso: ishopp-sim [--silencioso] [--atraso MS] [--fica-aberto]\n");
      return 2;
    }
  }
  const std::string requisicao = zandrino::Cp1252ParaUtf8(zandrino::LerArquivo("ISHOPP.ENV"));
  if (requisicao.empty()) {
    std::fprintf(stderr, "ishopp-sim: sem ISHOPP.ENV na pasta\n");
    return 1;
  }
  if (atrasoMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(atrasoMs));
  if (!silencioso) {
    if (const auto resposta = zandrino::sim::RespostaIshopp(requisicao))
      zandrino::GravarArquivoAtomico("ISHOPP.RET", zandrino::Utf8ParaCp1252(*resposta));
  }
  while (ficaAberto) pause();
  return 0;
}
