#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "platform/process/processos.h"
#include "servico_teste.h"
#include "caixa_simulado.h"

namespace zandrino::teste {

// One shop per test: a program folder with the virtual ECF ("ECFV" under it),
// TEF Dial answered by the simulated manager running in this process, and the
// back-office simulator.
class FixtureCupom : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the service (optionally as a child this test may kill itself).
  void Iniciar();
  void IniciarFilhoProprio();
  void MatarFilhoProprio();

  httplib::Client Cliente() const;
  // POST /cupom/imprimircupom; the answer as JSON (fails the test when it is not).
  nlohmann::json Venda(const nlohmann::json& cupom, int* status = nullptr);
  httplib::Result Post(const std::string& caminho, const std::string& corpo = "");
  httplib::Result Get(const std::string& caminho);

  // A coupon with two items (10,00 at 18 % and 2 x 2,50 FF: 15,00) and the
  // given payments.
  // A list of payments, never one json: "{Pagamento(...)}" as a json would be
  // an array with gcc and the payment object itself with clang.
  static nlohmann::json Cupom(int codVenda, const std::vector<nlohmann::json>& pagamentos,
                              double troco = 0);
  static nlohmann::json Pagamento(const std::string& descricao, double valor, bool cartao = false);

  void RegrasTEF(const RegrasSimulador& regras) { tef_->DefinirRegras(regras); }
  std::vector<std::string> OperacoesTEF() const;

  std::string PastaECF() const { return servico_.Pasta() + "/ECFV"; }
  std::string Fita() const { return LerTexto(PastaECF() + "/fita.txt"); }
  std::string PastaIntegra() const { return servico_.Pasta() + "/ECF/INTEGRA"; }
  // File names in ECF/INTEGRA that start with `prefixo`, sorted.
  std::vector<std::string> Arquivos(const std::string& prefixo) const;
  nlohmann::json Chamadas(const std::string& caminho) const;

  // Switches the virtual printer off (its folder becomes unreachable) and on.
  void DesligarImpressora();
  void LigarImpressora();

  ServicoTeste servico_;
  std::unique_ptr<CaixaSimulado> caixa_;
  SimuladorTEF* tef_ = nullptr;  // caixa_'s manager
  ProcessoFilho filho_;
  int portaFilho_ = 0;
};

}  // namespace zandrino::teste
