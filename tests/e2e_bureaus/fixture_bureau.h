#pragma once
// One Zandrino and one bureau-sim shared by the tests of a suite: the suite
// starts both with its own settings and stops them at the end.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "servico_teste.h"

namespace zandrino::teste {

class FixtureBureau : public ::testing::Test {
 protected:
  // Starts bureau-sim, writes the suite's settings (`configurar`) and starts
  // the service.
  static void IniciarSuite(void (*configurar)());
  static void EncerrarSuite();
  // The service's output when the test failed.
  void MostrarSaidaSeFalhou() const;

  static std::string Sim() { return "http://127.0.0.1:" + std::to_string(portaSim_); }
  // What bureau-sim received, in order.
  static nlohmann::json Chamadas();

  static ServicoTeste* servico_;
  static ProcessoFilho* sim_;
  static int portaSim_;
};

}  // namespace zandrino::teste
