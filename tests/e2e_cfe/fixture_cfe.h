#pragma once
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ambiente_cfe.h"
#include "servico_teste.h"

namespace zandrino::teste {

// One shop per test: the service with the simulated SAT (tools/sat-sim,
// state under <program folder>/sat) and the back-office simulator. The
// helpers are those of AmbienteCFe (tests/support/cfe).
class FixtureCFe : public ::testing::Test {
 protected:
  void SetUp() override;
  void Iniciar();

  using Resultado = AmbienteCFe::Resultado;
  void Config(const std::string& secao, const std::string& chave, const std::string& valor) {
    cfe_.Config(secao, chave, valor);
  }
  void Chave(const std::string& nome, const std::string& conteudo = "x") { cfe_.Chave(nome, conteudo); }
  void SemChave(const std::string& nome) { cfe_.SemChave(nome); }
  std::string PastaSat() const { return cfe_.PastaSat(); }
  static nlohmann::json Cfe(int id) { return AmbienteCFe::Cfe(id); }
  static nlohmann::json Item(const std::string& codigo, const std::string& claTrib, double valor = 10) {
    return AmbienteCFe::Item(codigo, claTrib, valor);
  }
  Resultado Emitir(const nlohmann::json& cfe, const std::string& consultaExtra = "") {
    return cfe_.Emitir(cfe, consultaExtra);
  }
  Resultado Cancelar(const nlohmann::json& cfe, const std::string& chave) { return cfe_.Cancelar(cfe, chave); }
  Resultado Requisitar(const std::string& metodo, const std::string& caminho, const std::string& corpo) {
    return cfe_.Requisitar(metodo, caminho, corpo);
  }
  static std::string Mensagem(const Resultado& r) { return AmbienteCFe::Mensagem(r); }
  nlohmann::json Chamadas(const std::string& caminho) const { return cfe_.Chamadas(caminho); }

  ServicoTeste servico_;
  AmbienteCFe cfe_{servico_};
};

}  // namespace zandrino::teste
