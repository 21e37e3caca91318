#pragma once
#include <string>
#include <vector>

#include "platform/base/numeros.h"

namespace zandrino {

// What the card-payment controller needs of the fiscal printer (ECF) to print
// card receipts: the fiscal printer's wrapper is adapted to it. Operations
// raise on a device error, so the controller can ask the operator to retry.
class IImpressoraFiscalTEF {
 public:
  virtual ~IImpressoraFiscalTEF() = default;
  // Opens a linked (credit/debit) receipt for the coupon COO, payment form and value.
  virtual void AbreCupomVinculado(const std::string& coo, const std::string& codFormaPagto,
                                  Dinheiro valor) = 0;
  // Prints one line of the open receipt or gerencial report.
  virtual void LinhaRelatorioGerencial(const std::string& linha) = 0;
  // Closes the open receipt or report.
  virtual void FechaRelatorio() = 0;
  virtual void AbreRelatorioGerencial(int indice) = 0;
  // A whole linked receipt in `vias` copies.
  virtual void CupomVinculado(const std::string& coo, const std::string& codFormaPagto,
                              Dinheiro valor, const std::vector<std::string>& linhas, int vias) = 0;
  // The ECF state text ("Livre", "Relatório", ...).
  virtual std::string Estado() = 0;
  virtual bool PoucoPapel() = 0;
  // Disconnects and connects again (a printer that stopped answering).
  virtual void Reconectar() = 0;
  // Feeds the printer's lines between coupons.
  virtual void PulaLinhasEntreCupons() = 0;
  virtual void CortaPapel(bool parcial) = 0;
};

}  // namespace zandrino
