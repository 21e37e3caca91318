#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/serial/nome_porta_serial.h"
#include "platform/serial/porta_serial.h"

namespace zandrino {
namespace {

TEST(NomePortaSerialTest, NamesAndPaths) {
  const std::map<std::string, std::string> mapa = {{"COM3", "/dev/ttyUSB0"}, {"COM4", "ttyUSB1"}};
  auto ler = [&](const std::string& chave) {
    auto i = mapa.find(chave);
    return i == mapa.end() ? std::string() : i->second;
  };
  struct Caso {
    const char* nome;
    std::string porta;
    std::string dispositivo;
  };
  const std::vector<Caso> casos = {
      {"COM1 without a key", "COM1", "/dev/ttyS0"},
      {"COM10 without a key", "COM10", "/dev/ttyS9"},
      {"lower case", "com2", "/dev/ttyS1"},
      {"mapped", "COM3", "/dev/ttyUSB0"},
      {"mapped, lower case", "Com3", "/dev/ttyUSB0"},
      {"a path as it is", "/dev/serial/by-id/usb-x", "/dev/serial/by-id/usb-x"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    EXPECT_EQ(DispositivoSerial(c.porta, ler), c.dispositivo);
  }
  for (const std::string ruim : {"", "COM", "COM0", "COMX", "LPT1", "ttyS0", "COM4"}) {
    SCOPED_TRACE(ruim);
    EXPECT_THROW(DispositivoSerial(ruim, ler), ESerial);
  }
  EXPECT_EQ(DispositivoSerial("DLL", ler, NomeNaoSerial::Manter), "DLL");
  EXPECT_EQ(DispositivoSerial("COM2", ler, NomeNaoSerial::Manter), "/dev/ttyS1");
}

TEST(NomePortaSerialTest, WindowListsShowCOMNames) {
  auto ler = [](const std::string& chave) { return chave == "COM4" ? std::string("/dev/ttyUSB0") : std::string(); };
  EXPECT_EQ(NomeCOMDoDispositivo("/dev/ttyS0", ler), "COM1");
  EXPECT_EQ(NomeCOMDoDispositivo("/dev/ttyS9", ler), "COM10");
  EXPECT_EQ(NomeCOMDoDispositivo("/dev/ttyUSB0", ler), "COM4");
  EXPECT_EQ(NomeCOMDoDispositivo("/dev/ttyS3", ler), "/dev/ttyS3");  // COM4 stands for another device
  EXPECT_EQ(NomeCOMDoDispositivo("/dev/ttyS10", ler), "/dev/ttyS10");
}

}  // namespace
}  // namespace zandrino
