// The serial-sim program as scripts/run.sh and the benchmark run it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "platform/base/arquivo_atomico.h"
#include "platform/process/processos.h"
#include "platform/serial/porta_serial.h"

namespace zandrino {
namespace {

std::string Pasta() {
  std::string pasta = testing::TempDir() + "/serial-sim-" + std::to_string(::getpid());
  std::filesystem::create_directories(pasta);
  return pasta;
}

bool Aguardar(const std::function<bool()>& condicao) {
  for (int i = 0; i < 250; ++i) {
    if (condicao()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST(SerialSimTest, ScaleWritesItsPathAndAnswersThenEndsOnSigterm) {
  const std::string pasta = Pasta(), arquivo = pasta + "/caminho";
  auto sim = ProcessoFilho::Iniciar(SERIAL_SIM, {"balanca", "--protocolo", "filizola", "--peso", "2.5",
                                                 "--caminho-em", arquivo}, pasta, pasta + "/saida");
  ASSERT_TRUE(Aguardar([&] { return !LerArquivo(arquivo).empty(); }));
  std::string caminho = LerArquivo(arquivo);
  caminho.pop_back();  // the line end
  EXPECT_EQ(caminho.rfind("/dev/pts/", 0), 0u) << caminho;
  EXPECT_EQ(LerArquivo(pasta + "/saida"), caminho + "\n");
  {
    ConfiguracaoSerial c;
    c.dispositivo = caminho;
    auto porta = AbrirPortaSerial(c);
    porta->Escrever("\x05", std::chrono::milliseconds(500));
    EXPECT_EQ(porta->Ler(7, std::chrono::milliseconds(3000)), "\x02" "02500" "\x03");
  }
  int status = sim.Encerrar();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::filesystem::remove_all(pasta);
}

TEST(SerialSimTest, LabelPrinterRecordsWhatItReceives) {
  const std::string pasta = Pasta(), link = pasta + "/impressora", gravado = pasta + "/recebido";
  auto sim = ProcessoFilho::Iniciar(SERIAL_SIM, {"etiqueta", "--link", link, "--gravar", gravado}, pasta,
                                    pasta + "/saida");
  ASSERT_TRUE(Aguardar([&] { return std::filesystem::is_symlink(link); }));
  {
    ConfiguracaoSerial c;
    c.dispositivo = link;
    AbrirPortaSerial(c)->Escrever("~XA\r\n~XZ~\r\n", std::chrono::milliseconds(1000));
  }
  EXPECT_TRUE(Aguardar([&] { return LerArquivo(gravado) == "~XA\r\n~XZ~\r\n"; })) << LerArquivo(gravado);
  sim.Encerrar();
  EXPECT_FALSE(std::filesystem::exists(link));  // the link goes with the device
  std::filesystem::remove_all(pasta);
}

TEST(SerialSimTest, FiscalPrinterAnswersOnTheLineAndKeepsItsMemoryInItsFolder) {
  const std::string pasta = Pasta(), link = pasta + "/ecf", memoria = pasta + "/memoria";
  // ESTADO with sequence '!' (sum 01E4, see protocolo_escecf.h).
  const std::string estado = std::string("\x02!ESTADO\x03") + "01E4";
  auto sim = ProcessoFilho::Iniciar(SERIAL_SIM, {"ecf", "--pasta", memoria, "--link", link}, pasta, pasta + "/saida");
  ASSERT_TRUE(Aguardar([&] { return std::filesystem::is_symlink(link); }));
  {
    ConfiguracaoSerial c;
    c.dispositivo = link;
    auto porta = AbrirPortaSerial(c);
    porta->Escrever(estado, std::chrono::milliseconds(500));
    std::string resposta = porta->Ler(64, std::chrono::milliseconds(3000), [](const std::string& s) {
      auto etx = s.find('\x03');
      return etx != std::string::npos && s.size() >= etx + 5;
    });
    // Done, no status bits, state 2 (Livre).
    const std::string esperada = std::string("\x02!ESTADO\x1C" "0000\x1C" "00\x1C" "0000\x1C" "2\x03");
    ASSERT_EQ(resposta.size(), esperada.size() + 4) << resposta;
    EXPECT_EQ(resposta.substr(0, esperada.size()), esperada);
  }
  EXPECT_TRUE(std::filesystem::exists(memoria + "/estado.json"));
  int status = sim.Encerrar();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::filesystem::remove_all(pasta);
}

TEST(SerialSimTest, UnknownOptionsAreRefused) {
  const std::string pasta = Pasta();
  for (std::vector<std::string> argumentos : std::vector<std::vector<std::string>>{
           {}, {"cheque"}, {"balanca", "--protocolo", "x"}, {"balanca", "--estado", "x"}, {"balanca", "--xyz", "1"},
           {"ecf"}, {"ecf", "--pasta", pasta + "/m", "--protocolo", "bematech"}}) {
    auto sim = ProcessoFilho::Iniciar(SERIAL_SIM, argumentos, pasta, pasta + "/saida");
    ASSERT_TRUE(Aguardar([&] { return !sim.Rodando(); }));
    EXPECT_EQ(sim.Encerrar(), 2 << 8);
  }
  std::filesystem::remove_all(pasta);
}

}  // namespace
}  // namespace zandrino
