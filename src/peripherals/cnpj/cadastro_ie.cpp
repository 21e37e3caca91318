#include "peripherals/cnpj/cadastro_ie.h"

#include <mutex>

#include "platform/base/erro.h"

namespace zandrino {
namespace {

std::mutex& Guarda() {
  static std::mutex guarda;
  return guarda;
}

FabricaConsultaCadastroIE& Fabrica() {
  static FabricaConsultaCadastroIE fabrica;
  return fabrica;
}

}  // namespace

void DefinirConsultaCadastroIE(FabricaConsultaCadastroIE fabrica) {
  std::lock_guard<std::mutex> trava(Guarda());
  Fabrica() = std::move(fabrica);
}

std::unique_ptr<IConsultaCadastroIE> CriarConsultaCadastroIE(const TEmpresa& empresa) {
  FabricaConsultaCadastroIE fabrica;
  {
    std::lock_guard<std::mutex> trava(Guarda());
    fabrica = Fabrica();
  }
  if (!fabrica) throw EZandrino("Consulta de IE indisponível neste programa");
  return fabrica(empresa);
}

void AplicarCadastros(const ResultadoCadastroIE& resultado, std::string& ie, std::string& fantasia) {
  if (resultado.cadastros.empty()) return;
  ie = resultado.cadastros.front().ie;
  if (resultado.cadastros.size() < 2) return;
  for (const auto& cadastro : resultado.cadastros) {
    if (cadastro.situacao != "1") continue;
    if (!cadastro.ie.empty()) ie = cadastro.ie;
    if (!cadastro.fantasia.empty()) fantasia = cadastro.fantasia;
    return;
  }
}

}  // namespace zandrino
