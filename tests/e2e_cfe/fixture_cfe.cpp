#include "fixture_cfe.h"
#include "fixture_mfe.h"

namespace zandrino::teste {

void FixtureCFe::SetUp() { servico_.IniciarSimulador(); }

void FixtureCFe::Iniciar() { ASSERT_TRUE(servico_.IniciarServico()) << servico_.SaidaServico(); }

void FixtureMFE::SetUp() {
  FixtureCFe::SetUp();
  const std::string pasta = servico_.Pasta();
  Config("INTEGRADOR", "PastaEnvio", pasta + "/integrador/entrada");
  Config("INTEGRADOR", "PastaResposta", pasta + "/integrador/saida");
  Config("INTEGRADOR", "TimeOut", "10");
  Config("MFE", "ChaveValidador", "25CFE38D-3B92-46C0-91CA-CFF751A82D3D");
  Config("MFE", "ChaveRequisicao", "26359854-5698-1365-9856-965478231456");
  mfe_ = ProcessoFilho::Iniciar(MFE_SIM_BIN,
                                {"--entrada", pasta + "/integrador/entrada", "--saida", pasta + "/integrador/saida",
                                 "--sat", SAT_SIM_LIB, "--estado", PastaMfe()},
                                pasta, pasta + "/mfe-sim.out");
}

nlohmann::json FixtureMFE::Pagamento(double valor, int idPagamento) {
  auto corpo = Cfe(500);
  corpo["codVenda"] = 77;
  corpo["multiPagamentos"] = false;
  corpo["idPagamento"] = 0;
  corpo["pagamentos"] = {{{"tipo", 3}, {"valor", valor}, {"maquinaPOS", "POS-1"}, {"idPagamento", idPagamento}}};
  return corpo;
}

FixtureCFe::Resultado FixtureMFE::Envia(const nlohmann::json& corpo) {
  return Requisitar("POST", "/cfe/enviapagamento?PARAMETRO=2", corpo.dump());
}

FixtureCFe::Resultado FixtureMFE::Confirma(const nlohmann::json& corpo) {
  return Requisitar("POST", "/cfe/confirmapagamento?PARAMETRO=2", corpo.dump());
}

}  // namespace zandrino::teste
