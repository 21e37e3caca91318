// The fiscal printer: a model this build drives, and its port.
#include "app/verificacao/apoio_verificacao.h"
#include "app/verificacao/verificacoes.h"
#include "host/settings/settings.h"
#include "platform/ecf/modelos_ecf.h"
#include "platform/base/texto.h"

namespace zandrino {
namespace {

constexpr int kModeloVirtual = 17;

// The virtual printer keeps its fiscal memory in the folder its port names
// (relative to the program folder); the first use creates it.
ItemVerificacao PastaECFVirtual(const std::string& porta) {
  if (Aparar(porta).empty())
    return Problema("ECF", "o ECF virtual não tem pasta (ECF/PortaCom vazio)",
                    "informe em ECF/PortaCom a pasta da memória do ECF virtual (por exemplo ECFVirtual)");
  const std::string pasta = porta[0] == '/' ? porta : PastaPrograma() + porta;
  if (auto problema = ProblemaPastaACriar(pasta); !problema.empty())
    return Problema("ECF", "ECF virtual: " + problema, "corrija ECF/PortaCom ou as permissões da pasta");
  return Ok("ECF", "ECFVirtual em " + pasta);
}

}  // namespace

ItensVerificacao VerificarECF() {
  const std::string ini = CaminhoIni();
  const std::string modelo = LerIni("ECF", "Modelo", ini, "");
  const std::string porta = LerIni("ECF", "PortaCom", ini, "");
  if (modelo.empty() || modelo == "Nenhum") return {Ok("ECF", "nenhuma impressora fiscal configurada")};
  const int numero = NumeroModeloECF(modelo);
  if (numero < 0)
    return {Problema("ECF", "modelo \"" + modelo + "\" desconhecido (ECF/Modelo)",
                     "escolha na aba ECF um modelo da lista, ou Nenhum")};
  if (!ModelosECF()[static_cast<size_t>(numero)].fabrica)
    return {Problema("ECF", "o modelo " + modelo + " não tem driver nesta versão do Zandrino",
                     "use um modelo com driver (ECFVirtual) ou Nenhum em ECF/Modelo")};
  if (numero == kModeloVirtual) return {PastaECFVirtual(porta)};
  // "USB", "DLL" and "Procurar" are the driver's to resolve.
  if (porta == "USB" || porta == "DLL" || porta == "Procurar") return {Ok("ECF", modelo + " em " + porta)};
  return {VerificarDispositivoSerial("ECF", porta, "ECF/PortaCom")};
}

}  // namespace zandrino
