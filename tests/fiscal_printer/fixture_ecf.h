#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "fiscal_printer/cupom_acbr.h"
#include "host/core/programa.h"
#include "host/log/destinos_log.h"
#include "platform/base/arquivo_atomico.h"
#include "platform/event_log/registro_eventos.h"
#include "support_fiscal.h"

namespace zandrino {

// The wrapper over a virtual printer in a folder of its own under the test's
// program folder; error-log entries are kept in memory.
// Whole amounts for the wrapper's exact parameters.
inline Dinheiro Reais(int64_t reais) { return Dinheiro::DeCentavos(reais * 100); }
inline Quantidade Unidades(int64_t n) { return Quantidade::DeEscalado(n * 1000); }
inline PrecoUnitario Preco(int64_t reais) { return PrecoUnitario::DeEscalado(reais * 1000); }

class FixtureECF : public ::testing::Test {
 protected:
  void SetUp() override {
    log_ = std::make_shared<RegistroEventosMemoria>();
    DefinirRegistroEventos(log_);
    nomePasta_ = std::string("ECFV_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(PastaPrograma() + nomePasta_);
    std::filesystem::remove_all(PastaPrograma() + "ECF");
  }
  void TearDown() override {
    ecf_.reset();
    std::filesystem::remove_all(PastaPrograma() + nomePasta_);
  }

  std::unique_ptr<TCupomACBR> Criar(const std::string& modelo) {
    auto equipamento = std::make_unique<TEquipamento>();
    equipamento->Modelo = modelo;
    equipamento->Porta = nomePasta_;  // relative: under the program folder
    equipamento->ICMSPadrao = "1800";
    return std::make_unique<TCupomACBR>(std::move(equipamento));
  }
  void Conectar() {
    ecf_ = Criar("ECFVirtual");
    ASSERT_EQ(nlohmann::json::parse(ecf_->ConectaECF())["status"], 0);
  }
  std::string PastaEcf() { return PastaPrograma() + nomePasta_ + "/"; }
  void Papel(const std::string& estado) { GravarArquivoAtomico(PastaEcf() + "papel.txt", estado); }
  void MudarDia(int dias) { GravarArquivoAtomico(PastaEcf() + "relogio.txt", std::to_string(dias * 86400)); }
  std::string Memoria() { return LerArquivo(PastaEcf() + "estado.json"); }
  bool Logou(const std::string& trecho) {
    for (const auto& e : log_->Entradas())
      if (e.texto.find(trecho) != std::string::npos) return true;
    return false;
  }

  // A coupon through the wrapper: one 18 % item of `valor` and one FF item
  // of 5,00, cash.
  std::string Cupom(Dinheiro valor = Reais(10)) {
    const Quantidade um = Quantidade::DeEscalado(1000);
    std::string coo = ecf_->AbreCupom("", "", "");
    nlohmann::json r = nlohmann::json::parse(
        ecf_->VendeItem("1", "ARROZ", "1800", um, PrecoUnitario::DeEscalado(valor.Centavos() * 10), 0, "UN", "$"));
    EXPECT_EQ(r["status"], 0);
    ecf_->VendeItem("2", "REFRIGERANTE", "FF", um, PrecoUnitario::DeEscalado(5000), 0, "UN", "$");
    EXPECT_TRUE(ecf_->SubtotalizaCupom(Dinheiro{}, ""));
    auto forma = ecf_->BuscaFormaPagamentoDescricao("DINHEIRO");
    EXPECT_TRUE(forma.has_value());
    ecf_->EfetuaPagamento(forma->indice, valor + Reais(5), "", false);
    EXPECT_TRUE(ecf_->FechaCupom("VOLTE SEMPRE"));
    return coo;
  }

  std::shared_ptr<RegistroEventosMemoria> log_;
  std::string nomePasta_;
  std::unique_ptr<TCupomACBR> ecf_;
};


}  // namespace zandrino
