#include "host/integration/pendentes.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "host/core/programa.h"
#include "host/integration/arquivos.h"
#include "host/integration/criacao_exclusiva.h"
#include "host/integration/diario_json.h"
#include "platform/base/arquivo_atomico.h"

namespace zandrino {

using integracao_detalhe::AgoraFormatado;
using integracao_detalhe::GravarNovoArquivo;
using integracao_detalhe::MoverSemSobrescrever;

namespace {
std::string PastaIntegraECF() { return PastaPrograma() + "ECF/INTEGRA/"; }

// A journal with changes is written out as the one record the back office
// reads; a file that is one record already is moved as it is.
bool Cancelar(const std::string& pendente, const std::string& destino) {
  std::string texto = LerArquivo(pendente);
  size_t quebra = texto.find('\n');
  bool umRegistro = quebra == std::string::npos || texto.find_first_not_of(" \r\n", quebra) == std::string::npos;
  if (umRegistro) return MoverSemSobrescrever(pendente, destino);
  std::string registro;
  try {
    registro = LerDiario(pendente).registro.dump() + "\n";
  } catch (const std::exception&) {
    return MoverSemSobrescrever(pendente, destino);  // unreadable: kept as it is for support
  }
  if (!GravarNovoArquivo(destino, registro)) {
    errno = EEXIST;
    return false;
  }
  unlink(pendente.c_str());
  return true;
}

std::vector<std::string> CancelarArquivos(std::vector<std::string> pendentes) {
  std::sort(pendentes.begin(), pendentes.end());
  std::vector<std::string> canceladas;
  for (const auto& pendente : pendentes) {
    std::string base = PastaIntegraECF() + "CANCELADA_" + AgoraFormatado("%d%m%Y%H%M%S");
    // Several pending coupons moved within one second share the timestamp; the
    // resend lists "CANCELADA_*.json", so a suffix keeps every one of them.
    for (int sufixo = 1; sufixo <= 1000; ++sufixo) {
      std::string destino = base + (sufixo == 1 ? "" : "_" + std::to_string(sufixo)) + ".json";
      errno = 0;
      bool movido = false;
      try {
        movido = Cancelar(pendente, destino);
      } catch (const std::exception&) {
        break;
      }
      if (movido) {
        canceladas.push_back(destino);
        break;
      }
      if (errno != EEXIST) break;  // unreadable or vanished: left as it is
    }
  }
  return canceladas;
}
}  // namespace

std::string CaminhoPendente(int numero) {
  CriarPasta(PastaIntegraECF());
  return PastaIntegraECF() + "PENDENTE_" + std::to_string(numero) + ".json";
}

void ExcluiPendente(int numero) {
  std::vector<std::string> arquivos;
  BuscaArquivos(arquivos, PastaIntegraECF(), "PENDENTE_" + std::to_string(numero) + ".json");
  for (const auto& arquivo : arquivos) unlink(arquivo.c_str());
}

std::vector<std::string> CancelaPendente(int numero) {
  std::vector<std::string> pendentes;
  BuscaArquivos(pendentes, PastaIntegraECF(), "PENDENTE_" + std::to_string(numero) + ".json");
  return CancelarArquivos(std::move(pendentes));
}

std::vector<std::string> CancelaPendentes() {
  std::vector<std::string> pendentes;
  BuscaArquivos(pendentes, PastaIntegraECF(), "PENDENTE_*.json");
  return CancelarArquivos(std::move(pendentes));
}

}  // namespace zandrino
