// Each driver against the simulated scale over a real pseudo-terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "peripherals/scale/controller_balanca.h"
#include "platform/base/erro.h"
#include "platform/serial/porta_serial.h"
#include "simulador_serial.h"

namespace zandrino {
namespace {

using sim::EstadoBalancaSim;

struct CasoDriver {
  int modelo;
  const char* protocolo;
};

const std::vector<CasoDriver> kDrivers = {{1, "filizola"}, {2, "toledo"},   {3, "toledo2090"}, {4, "toledo2180"},
                                          {5, "urano"},    {7, "magna"},    {10, "uranopop"},  {11, "lider"},
                                          {16, "generica"}};

std::unique_ptr<PortaSerial> Abrir(const sim::SimuladorSerial& s) {
  ConfiguracaoSerial c;
  c.dispositivo = s.Caminho();
  return AbrirPortaSerial(c);
}

TEST(DriversBalancaTest, EveryDriverReadsItsScaleInEveryState) {
  struct Estado {
    EstadoBalancaSim estado;
    double esperado;
  };
  const std::vector<Estado> estados = {{EstadoBalancaSim::Estavel, 1.25},
                                       {EstadoBalancaSim::Instavel, -1},
                                       {EstadoBalancaSim::Negativo, -2},
                                       {EstadoBalancaSim::Sobrecarga, -10}};
  for (const auto& d : kDrivers) {
    SCOPED_TRACE(d.protocolo);
    sim::OpcoesSimulador o;
    o.protocolo = d.protocolo;
    sim::SimuladorSerial simulador(o);
    auto porta = Abrir(simulador);
    for (const auto& e : estados) {
      SCOPED_TRACE(static_cast<int>(e.estado));
      simulador.DefinirEstado(e.estado);
      double peso = TControllerBalanca::LerPesoModelo(*porta, d.modelo);
      // The 2090's field is in tenths of a gram; the caller divides by ten.
      EXPECT_DOUBLE_EQ(d.modelo == 3 && e.esperado > 0 ? peso / 10 : peso, e.esperado);
    }
  }
}

TEST(DriversBalancaTest, SilentScaleTimesOutWithTheModelName) {
  sim::OpcoesSimulador o;
  o.estado = EstadoBalancaSim::Muda;
  sim::SimuladorSerial simulador(o);
  auto porta = Abrir(simulador);
  try {
    TControllerBalanca::LerPesoModelo(*porta, 2, std::chrono::milliseconds(300));
    ADD_FAILURE() << "no error";
  } catch (const EZandrino& e) {
    EXPECT_STREQ(e.what(), "A balança balToledo não respondeu em 300 ms");
  }
  EXPECT_EQ(simulador.Pedidos(), 1);
}

TEST(DriversBalancaTest, ModelsWithoutDriverRefuseBeforeTouchingThePort) {
  sim::SimuladorSerial simulador(sim::OpcoesSimulador{});
  auto porta = Abrir(simulador);
  struct Caso {
    int modelo;
    const char* mensagem;
  };
  for (const auto& c : std::vector<Caso>{{6, "O modelo de balança balLucasTec não tem driver neste sistema"},
                                         {0, "Nenhum modelo de balança configurado (balNenhum)"},
                                         {37, "Modelo de balança desconhecido: 37"}}) {
    try {
      TControllerBalanca::LerPesoModelo(*porta, c.modelo);
      ADD_FAILURE() << c.modelo;
    } catch (const EZandrino& e) {
      EXPECT_STREQ(e.what(), c.mensagem);
    }
  }
  EXPECT_EQ(simulador.Pedidos(), 0);
}

}  // namespace
}  // namespace zandrino
