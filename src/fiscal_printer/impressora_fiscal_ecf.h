#pragma once
#include <nlohmann/json.hpp>

#include "fiscal_printer/cupom_acbr.h"
#include "host/sale/impressora_fiscal_tef.h"

namespace zandrino {

// The fiscal printer as the card-payment controller prints its receipts on
// it. The wrapper's status answers become errors here, so the TEF controller
// can ask the operator to retry.
class ImpressoraFiscalECF : public IImpressoraFiscalTEF {
 public:
  explicit ImpressoraFiscalECF(TCupomACBR& ecf) : ecf_(ecf) {}

  void AbreCupomVinculado(const std::string& coo, const std::string& codFormaPagto, Dinheiro valor) override;
  // One line of the open linked receipt or report (the device takes both).
  void LinhaRelatorioGerencial(const std::string& linha) override;
  void FechaRelatorio() override;
  void AbreRelatorioGerencial(int indice) override;
  void CupomVinculado(const std::string& coo, const std::string& codFormaPagto, Dinheiro valor,
                      const std::vector<std::string>& linhas, int vias) override;
  std::string Estado() override;
  bool PoucoPapel() override;
  void Reconectar() override;
  void PulaLinhasEntreCupons() override;
  void CortaPapel(bool parcial) override;

 private:
  TCupomACBR& ecf_;
};

// Raises EZandrino when a wrapper answer does not carry status 0; answers
// the JSON "valor" otherwise.
nlohmann::json ExigirStatusOk(const std::string& respostaJson, const std::string& operacao);

}  // namespace zandrino
