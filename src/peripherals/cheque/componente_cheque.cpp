#include "peripherals/cheque/componente_cheque.h"

#include <array>

#include "platform/base/erro.h"

namespace zandrino {
namespace {

constexpr std::array<const char*, kQuantidadeModelosCheque> kNomes = {
    "chqNenhuma", "chqImpressoraECF", "chqImpressoraComum", "chqBematech", "chqChronos", "chqSchalter",
    "chqPerto",   "chqSotomaq",       "chqUrano",           "chqElgin",    "chqMenno"};

}  // namespace

std::string NomeModeloCheque(int indice) {
  if (indice < 0 || indice >= kQuantidadeModelosCheque) return "";
  return kNomes[static_cast<size_t>(indice)];
}

std::unique_ptr<ComponenteCheque> CriarComponenteCheque(int modelo, const std::string& porta, int velocidade) {
  const std::string nome = NomeModeloCheque(modelo);
  if (nome.empty()) throw EZandrino("Modelo de impressora de cheque desconhecido: " + std::to_string(modelo));
  if (modelo == 0) throw EZandrino("Nenhum modelo de impressora de cheque configurado (chqNenhuma)");
  // No maker's protocol is published for the serial models, and the fiscal
  // printer and the common printer are not wired to this component yet.
  throw EZandrino("O modelo de impressora de cheque " + nome + " não tem driver neste sistema");
}

}  // namespace zandrino
