#include "host/integration/pendentes.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "host/core/programa.h"
#include "host/integration/arquivos.h"
#include "host/integration/criacao_exclusiva.h"

namespace zandrino {

using integracao_detalhe::AgoraFormatado;
using integracao_detalhe::MoverSemSobrescrever;

namespace {
std::string PastaIntegraECF() { return PastaPrograma() + "ECF/INTEGRA/"; }
}  // namespace

void ExcluiPendente(int numero) {
  std::vector<std::string> arquivos;
  BuscaArquivos(arquivos, PastaIntegraECF(), "PENDENTE_" + std::to_string(numero) + ".json");
  for (const auto& arquivo : arquivos) unlink(arquivo.c_str());
}

std::vector<std::string> CancelaPendentes() {
  std::vector<std::string> pendentes;
  BuscaArquivos(pendentes, PastaIntegraECF(), "PENDENTE_*.json");
  std::sort(pendentes.begin(), pendentes.end());

  std::vector<std::string> canceladas;
  for (const auto& pendente : pendentes) {
    std::string base = PastaIntegraECF() + "CANCELADA_" + AgoraFormatado("%d%m%Y%H%M%S");
    // Several pending coupons moved within one second share the timestamp; the
    // resend lists "CANCELADA_*.json", so a suffix keeps every one of them.
    for (int sufixo = 1; sufixo <= 1000; ++sufixo) {
      std::string destino = base + (sufixo == 1 ? "" : "_" + std::to_string(sufixo)) + ".json";
      if (MoverSemSobrescrever(pendente, destino)) {
        canceladas.push_back(destino);
        break;
      }
      if (errno != EEXIST) break;  // unreadable or vanished: left as it is
    }
  }
  return canceladas;
}

}  // namespace zandrino
