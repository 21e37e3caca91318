// The port over real pseudo-terminals played by serial-sim.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/serial/porta_serial.h"
#include "simulador_serial.h"

namespace zandrino {
namespace {

ConfiguracaoSerial Config(const std::string& dispositivo) {
  ConfiguracaoSerial c;
  c.dispositivo = dispositivo;
  return c;
}

TEST(PortaSerialTest, MissingDeviceIsAClearError) {
  try {
    AbrirPortaSerial(Config("/dev/zandrino-nao-existe"));
    ADD_FAILURE() << "opened";
  } catch (const ESerial& e) {
    EXPECT_STREQ(e.what(),
                 "Não foi possível abrir a porta serial /dev/zandrino-nao-existe: No such file or directory");
  }
  EXPECT_THROW(AbrirPortaSerial(Config("/dev/null")), ESerial);  // not a terminal
}

TEST(PortaSerialTest, EverySettingIsAccepted) {
  sim::SimuladorSerial simulador(sim::OpcoesSimulador{});
  for (auto paridade : {Paridade::Nenhuma, Paridade::Impar, Paridade::Par, Paridade::Marca, Paridade::Espaco})
    for (auto fluxo : {ControleFluxo::Nenhum, ControleFluxo::XonXoff, ControleFluxo::RtsCts}) {
      ConfiguracaoSerial c = Config(simulador.Caminho());
      c.paridade = paridade;
      c.fluxo = fluxo;
      c.bitsDados = 7;
      c.parada = BitsParada::Dois;
      c.velocidade = 19200;
      EXPECT_NO_THROW(AbrirPortaSerial(c));
    }
  ConfiguracaoSerial c = Config(simulador.Caminho());
  c.bitsDados = 9;
  EXPECT_THROW(AbrirPortaSerial(c), ESerial);
}

TEST(PortaSerialTest, ReadStopsWhenTheAnswerIsWholeOrTheTimeRunsOut) {
  sim::OpcoesSimulador o;
  o.protocolo = "toledo";
  sim::SimuladorSerial simulador(o);
  auto porta = AbrirPortaSerial(Config(simulador.Caminho()));
  porta->Escrever("\x05", std::chrono::milliseconds(500));
  std::string r = porta->Ler(100, std::chrono::milliseconds(3000),
                             [](const std::string& l) { return l.find('\x03') != std::string::npos; });
  EXPECT_EQ(r, "\x02" "01250" "\x03");
  EXPECT_EQ(porta->Ler(100, std::chrono::milliseconds(50)), "");
}

TEST(PortaSerialTest, UnpluggedInTheMiddleOfAReadIsAClearErrorAndTheNextOpenWorks) {
  const std::string link = testing::TempDir() + "/zandrino-balanca-" + std::to_string(::getpid());
  sim::OpcoesSimulador o;
  o.estado = sim::EstadoBalancaSim::Desconectar;
  o.link = link;
  sim::SimuladorSerial simulador(o);
  {
    auto porta = AbrirPortaSerial(Config(link));
    porta->Escrever("\x05", std::chrono::milliseconds(500));
    try {
      porta->Ler(100, std::chrono::milliseconds(3000));
      ADD_FAILURE() << "no error";
    } catch (const ESerial& e) {
      EXPECT_STREQ(e.what(), ("A porta serial " + link + " foi desconectada").c_str());
    }
  }
  // The simulator plugs a new terminal in behind the same link.
  std::string r;
  for (int i = 0; i < 50 && r.empty(); ++i) {
    try {
      auto porta = AbrirPortaSerial(Config(link));
      porta->Escrever("\x05", std::chrono::milliseconds(500));
      r = porta->Ler(100, std::chrono::milliseconds(1000), [](const std::string& l) { return l.find('\x03') != std::string::npos; });
    } catch (const ESerial&) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  EXPECT_EQ(r, "\x02" "01250" "\x03");
}

}  // namespace
}  // namespace zandrino
