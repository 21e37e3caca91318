#include "caixa_simulado.h"

#include <filesystem>

namespace zandrino::teste {

CaixaSimulado::CaixaSimulado(ServicoTeste& servico, int pausaMs) {
  const std::string pasta = servico.Pasta();
  std::filesystem::create_directories(pasta + "/tef/req");
  std::filesystem::create_directories(pasta + "/tef/resp");
  servico.GravarIni("ECF", "Modelo", "ECFVirtual");
  servico.GravarIni("ECF", "PortaCom", "ECFV");
  servico.GravarIni("ECF", "PercICMS", "18");
  servico.GravarIni("TEF", "TEF", "TefDial");
  servico.GravarIni("TEF", "TefReq", pasta + "/tef/req/");
  servico.GravarIni("TEF", "TefResp", pasta + "/tef/resp/");
  // A manager that does not answer fails the sale in seconds, not minutes.
  servico.GravarIni("TEF", "TempoStsTEF", "2000");
  servico.GravarIni("TEF", "TempoRespostaTEF", "15000");
  tef_ = std::make_unique<SimuladorTEF>(pasta + "/tef/req/", pasta + "/tef/resp/");
  thread_ = std::thread([this, pausaMs] { tef_->Rodar(parar_, pausaMs); });
}

CaixaSimulado::~CaixaSimulado() {
  parar_ = true;
  if (thread_.joinable()) thread_.join();
}

}  // namespace zandrino::teste
