#pragma once
#include <string>

#include "fixture_cfe.h"
#include "platform/process/processos.h"

namespace zandrino::teste {

// The MFE: the integrador's folders served by mfe-sim (its MF-e methods by sat-sim).
class FixtureMFE : public FixtureCFe {
 protected:
  void SetUp() override;
  void TearDown() override { mfe_.Encerrar(); }
  std::string PastaMfe() const { return servico_.Pasta() + "/mfe"; }

  // A card payment of `valor` on POS-1, for sale 77.
  static nlohmann::json Pagamento(double valor, int idPagamento = 0);
  Resultado Envia(const nlohmann::json& corpo);
  Resultado Confirma(const nlohmann::json& corpo);

  ProcessoFilho mfe_;
};

}  // namespace zandrino::teste
