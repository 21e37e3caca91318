#pragma once
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "servico_teste.h"

namespace zandrino::teste {

// One shop per test: the service with the simulated SAT (tools/sat-sim,
// state under <program folder>/sat) and the back-office simulator.
class FixtureCFe : public ::testing::Test {
 protected:
  void SetUp() override;
  void Iniciar();

  // A key of the shop's CF-e settings (CFE.ini).
  void Config(const std::string& secao, const std::string& chave, const std::string& valor);
  // A switch file of the simulated device (empty text: removes it).
  void Chave(const std::string& nome, const std::string& conteudo = "x");
  void SemChave(const std::string& nome);
  std::string PastaSat() const { return servico_.Pasta() + "/sat"; }

  // A CF-e with one 10,00 item (CST 00 at 18 %) paid in cash.
  static nlohmann::json Cfe(int id);
  static nlohmann::json Item(const std::string& codigo, const std::string& claTrib, double valor = 10);

  struct Resultado {
    int status = 0;
    std::string corpo;
  };
  Resultado Emitir(const nlohmann::json& cfe, const std::string& consultaExtra = "");
  Resultado Cancelar(const nlohmann::json& cfe, const std::string& chave);
  Resultado Requisitar(const std::string& metodo, const std::string& caminho, const std::string& corpo);
  // The message of a failure envelope.
  static std::string Mensagem(const Resultado& r);
  nlohmann::json Chamadas(const std::string& caminho) const;

  ServicoTeste servico_;
};

std::string DecodificarBase64(const std::string& texto);

}  // namespace zandrino::teste
