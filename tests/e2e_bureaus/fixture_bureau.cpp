#include "fixture_bureau.h"

#include <cstdio>
#include <filesystem>

namespace zandrino::teste {

ServicoTeste* FixtureBureau::servico_ = nullptr;
ProcessoFilho* FixtureBureau::sim_ = nullptr;
int FixtureBureau::portaSim_ = 0;

void FixtureBureau::IniciarSuite(void (*configurar)()) {
  servico_ = new ServicoTeste();
  servico_->IniciarSimulador();
  const std::string pastaSim = servico_->Pasta() + "/bureau";
  std::filesystem::create_directories(pastaSim);
  sim_ = new ProcessoFilho(ProcessoFilho::Iniciar(BUREAU_SIM_BIN, {"--dir", pastaSim}, servico_->Pasta(),
                                                  servico_->Pasta() + "/bureau-sim.log"));
  ASSERT_TRUE(Aguardar([&] { return !LerTexto(pastaSim + "/porta").empty(); }))
      << LerTexto(servico_->Pasta() + "/bureau-sim.log");
  portaSim_ = std::stoi(LerTexto(pastaSim + "/porta"));
  configurar();
  ASSERT_TRUE(servico_->IniciarServico()) << servico_->SaidaServico();
}

void FixtureBureau::EncerrarSuite() {
  sim_->Encerrar(8000);
  delete sim_;
  delete servico_;
  sim_ = nullptr;
  servico_ = nullptr;
}

void FixtureBureau::MostrarSaidaSeFalhou() const {
  if (!HasFailure()) return;
  const std::string saida = servico_->SaidaServico();
  std::printf("--- service output ---\n%s\n", saida.substr(saida.size() > 3000 ? saida.size() - 3000 : 0).c_str());
}

nlohmann::json FixtureBureau::Chamadas() {
  httplib::Client cliente("127.0.0.1", portaSim_);
  auto resposta = cliente.Get("/__sim/chamadas");
  return resposta ? nlohmann::json::parse(resposta->body) : nlohmann::json::array();
}

}  // namespace zandrino::teste
