#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/sale/impressora_fiscal_tef.h"
#include "host/sale/resposta_tef.h"

namespace zandrino {

// What a coupon sale needs of the card-payment controller: its card sales,
// their receipts, and the confirmation or undoing of the cards of one sale
// (keyed by `venda`, so a sale never settles another's cards).
class IPagamentosTEF {
 public:
  virtual ~IPagamentosTEF() = default;
  // One card sale: the approved card, or none when it was declined. Raises
  // the manager's message when the operator chose to stop the sale.
  virtual std::optional<TRespostaTEF> SolicitaVendaTEF(const std::string& pNumeroCupom,
                                                       const std::string& CodMoedaECF, Dinheiro pValor,
                                                       int pNumParcela, TTipoCartao pTipoCartao, int QtdeCartao,
                                                       const std::string& venda) = 0;
  // Confirms the pending cards of that sale only; true.
  virtual bool EnviarCNF(const std::string& pNumeroCupom, const std::string& venda) = 0;
  // Undoes the pending cards of that sale only.
  virtual void CancelaTransacaoTEF(const std::string& venda) = 0;
  // Prints a card receipt on the fiscal printer when one is given, else on
  // the receipt printer of the settings; true when every copy printed.
  virtual bool ImprimirComprovante(const std::string& pNumeroCupom, const std::string& pCodMoedaPagto,
                                   const std::string& pComprovante, Dinheiro pValor,
                                   IImpressoraFiscalTEF* pCupomAcbr, bool pCancelar = false,
                                   bool pReimpressao = false, bool pADM = false,
                                   const std::string& venda = {}) = 0;
  // The manager's last message (why a card was declined).
  virtual std::string UltimaMensagem() const = 0;
};

// The card controller in use by the process, or none: app points this at
// the TEF subsystem's controller.
using FontePagamentosTEF = std::function<std::shared_ptr<IPagamentosTEF>()>;
void DefinirPagamentosTEFDoProcesso(FontePagamentosTEF fonte);
std::shared_ptr<IPagamentosTEF> PagamentosTEFDoProcesso();

// The no-manager answer of the card routes.
inline constexpr const char* kGerenciadorTEFInativo =
    "Não foi possível realizar a operação. O Gerenciador da TEF não está ativo ou configurado.";

}  // namespace zandrino
