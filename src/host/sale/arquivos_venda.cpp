#include "host/sale/arquivos_venda.h"

#include <ctime>
#include <mutex>

#include "host/integration/funcao_class.h"
#include "host/integration/criacao_exclusiva.h"
#include "platform/base/erro.h"

namespace zandrino {
namespace {

std::mutex guardaHabilitar;
std::function<void()>& Habilitar() {
  static std::function<void()> habilitar;
  return habilitar;
}

}  // namespace

void GravarVenda(const std::string& json) {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char carimbo[32];
  std::strftime(carimbo, sizeof carimbo, "%d%m%Y%H%M%S", &local);
  const std::string base = DiretorioIntegracao(TTipoArquivo::taECF) + "VENDA_" + carimbo;
  // Created only when the name is free: two sales finished in the same second
  // can never take the same file.
  for (int n = 1; n <= 100000; ++n) {
    std::string nome = base + (n == 1 ? "" : "_" + std::to_string(n)) + ".json";
    if (integracao_detalhe::GravarNovoArquivo(nome, json + "\n")) return;
  }
  throw EZandrino("Não foi possível gravar o arquivo da venda.");
}

void DefinirHabilitarReenvio(std::function<void()> habilitar) {
  std::lock_guard lock(guardaHabilitar);
  Habilitar() = std::move(habilitar);
}

void HabilitarReenvioCanceladas() {
  std::function<void()> habilitar;
  {
    std::lock_guard lock(guardaHabilitar);
    habilitar = Habilitar();
  }
  if (habilitar) habilitar();
}

}  // namespace zandrino
