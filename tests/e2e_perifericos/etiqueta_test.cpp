// POST /etiqueta_composicao/imprimir on the real service, the label printer
// played by serial-sim behind a pseudo-terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "servico_teste.h"
#include "simulador_serial.h"

namespace zandrino::teste {
namespace {

// Posts label orders to the service and compares the bytes that arrive at a simulated serial
// printer with jobs stored as fixtures. The service is shared by the suite, while each test has
// its own printer, which SetUp connects to COM1 after making sure the output folder exists. Serial
// data arrives on its own time, so tests wait for the expected number of bytes before comparing.
// Settings changed by a test outlive it unless SetUp writes them again.
std::string Dados(const std::string& nome) {
  std::ifstream f(std::string(DADOS_ETIQUETA) + "/" + nome, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The few accented letters the fixtures use, as the printer's code page has them.
std::string ParaWindows1252Teste(std::string texto) {
  // Each letter is two bytes in UTF-8 and one in the code page: "ALGODÃO" holds C3 83 before the
  // last O and ends up with C3 alone. Letters outside this list stay in UTF-8, so a fixture that
  // uses another one needs a new pair.
  for (const auto& [de, por] : {std::pair<const char*, const char*>{"Ã", "\xC3"}, {"À", "\xC0"}}) {
    for (auto onde = texto.find(de); onde != std::string::npos; onde = texto.find(de))
      texto.replace(onde, std::string(de).size(), por);
  }
  return texto;
}

class EtiquetaTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    servico_ = new ServicoTeste();
    servico_->IniciarSimulador();
    servico_->GravarIni("ETIQUETA", "CNPJ_CONFECCAO", "12.345.678/0001-90");
    servico_->GravarIni("ETIQUETA", "CIDADE_CONFECCAO", "BLUMENAU - SC");
    ASSERT_TRUE(servico_->IniciarServico()) << servico_->SaidaServico();
  }
  static void TearDownTestSuite() {
    delete servico_;
    servico_ = nullptr;
  }
  // One test deletes the folder and another redirects COM1, so both are put right before every
  // test.
  void SetUp() override {
    std::filesystem::create_directories(servico_->Pasta() + "/Etiquetas");
    sim::OpcoesSimulador o;
    o.tipo = sim::TipoDispositivo::Etiqueta;
    // The path is the same for each test. GoogleTest builds a new fixture every time, so the
    // previous simulator is already destroyed when this one takes the link.
    o.link = servico_->Pasta() + "/impressora-etiquetas";
    impressora_ = std::make_unique<sim::SimuladorSerial>(o);
    servico_->GravarIni("PORTAS_SERIAIS", "COM1", impressora_->Caminho());
  }

  static httplib::Result Imprimir(const std::string& corpo, const std::string& reimpressao = "1") {
    return servico_->Cliente().Post(("/etiqueta_composicao/imprimir?REIMPRESSAO=" + reimpressao).c_str(), corpo,
                                    "application/json");
  }
  // Waits for at least this many bytes. Surplus bytes do not fail it, so callers compare the whole
  // content afterwards.
  bool Recebeu(size_t bytes) {
    return Aguardar([&] { return impressora_->Recebido().size() >= bytes; });
  }

  static ServicoTeste* servico_;
  std::unique_ptr<sim::SimuladorSerial> impressora_;
};
ServicoTeste* EtiquetaTest::servico_ = nullptr;

TEST_F(EtiquetaTest, JobIsWrittenAndReachesThePrinterByteForByte) {
  const std::string esperado = Dados("trabalho_tamanhos.pcl");
  auto r = Imprimir(Dados("pedido.json"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->body, "");
  EXPECT_EQ(LerTexto(servico_->Pasta() + "/Etiquetas/VESMARA.pcl"), esperado);
  ASSERT_TRUE(Recebeu(esperado.size()));
  EXPECT_EQ(impressora_->Recebido(), esperado);
  EXPECT_NE(LerTexto(servico_->Pasta() + "/impressao_composicao.log").find(" - Arquivo PCL gerado: "),
            std::string::npos);

  // REIMPRESSAO "0" is the reprint.
  const std::string reimpressao = Dados("trabalho_reimpressao.pcl");
  r = Imprimir(Dados("pedido.json"), "0");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  // The printer's record is not emptied between jobs, so the reprint is expected after the first
  // job.
  ASSERT_TRUE(Recebeu(esperado.size() + reimpressao.size()));
  EXPECT_EQ(impressora_->Recebido(), esperado + reimpressao);
}

// Values holding line breaks and the printer's command prefix reach the
// printer only as field data: the job is the captured one with blanks where
// "~" and the control characters stood, and no command of their own.
TEST_F(EtiquetaTest, CommandsInValuesReachThePrinterAsFieldDataOnly) {
  auto pedido = nlohmann::json::parse(Dados("pedido.json"));
  pedido["descricao"] = "CAMISA\r\n~XZ~\r\nSOCIAL";
  pedido["etiquetas"][0]["composicoes"][0] = "100% ALGODÃO~ZZ0500~";
  pedido["composicoes"]["obs"][1] = "LAVAR\x7f" "À MÃO\t";
  std::string esperado = Dados("trabalho_tamanhos.pcl");
  // Replaces the first match, the given number of times, searching from the start each time; the
  // new text must therefore not contain the old one. A failed ASSERT leaves only the lambda, and
  // the test goes on to its later checks.
  auto trocar = [&](const std::string& de, const std::string& por, int vezes) {
    for (int i = 0; i < vezes; ++i) {
      const auto onde = esperado.find(de);
      ASSERT_NE(onde, std::string::npos) << de;
      esperado.replace(onde, de.size(), por);
    }
  };
  // CR, LF and "~" each become one blank, which gives three on either side of XZ. The name ends
  // one line of the job and is followed by more text on three others, hence two replacements.
  trocar("~DCAMISA SOCIAL\r\n", "~DCAMISA   XZ   SOCIAL\r\n", 1);
  trocar("~DCAMISA SOCIAL ", "~DCAMISA   XZ   SOCIAL ", 3);
  // The closing "~" leaves a blank at the end of the value. Including the FORRO line in the search
  // picks the one place that is meant.
  trocar(ParaWindows1252Teste("~D100% ALGODÃO\r\n~DFORRO"), ParaWindows1252Teste("~D100% ALGODÃO ZZ0500 \r\n~DFORRO"), 1);
  // The note is on every item; DEL and the tab became blanks.
  trocar(ParaWindows1252Teste("~DLAVAR À MÃO\r\n"), ParaWindows1252Teste("~DLAVAR À MÃO \r\n"), 3);
  auto r = Imprimir(pedido.dump());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200) << r->body;
  ASSERT_TRUE(Recebeu(esperado.size()));
  const std::string recebido = impressora_->Recebido();
  EXPECT_EQ(recebido, esperado);
  // Every line is one of the job's own: a command, never a value's remainder.
  std::istringstream linhas(recebido);
  // Had a break survived in the description, a line would begin with "SOCIAL" and fail here.
  for (std::string linha; std::getline(linhas, linha);) EXPECT_EQ(linha.rfind("~", 0), 0u) << linha;
}

TEST_F(EtiquetaTest, ConcurrentJobsBothReachThePrinterWhole) {
  const std::string a = Dados("trabalho_tamanhos.pcl"), b = Dados("trabalho_reimpressao.pcl");
  // launch::async forces a thread for each request. With the default policy both could be deferred
  // until get() and run one after the other.
  auto primeiro = std::async(std::launch::async, [] { return Imprimir(Dados("pedido.json"), "1"); });
  auto segundo = std::async(std::launch::async, [] { return Imprimir(Dados("pedido.json"), "0"); });
  auto r1 = primeiro.get(), r2 = segundo.get();
  ASSERT_TRUE(r1 && r2);
  EXPECT_EQ(r1->status, 200);
  EXPECT_EQ(r2->status, 200);
  ASSERT_TRUE(Recebeu(a.size() + b.size()));
  std::string recebido = impressora_->Recebido();
  // Either job may go first, but their bytes must not mix.
  EXPECT_TRUE(recebido == a + b || recebido == b + a);
}

TEST_F(EtiquetaTest, PortThatCannotBeOpenedAnswers400WithTheReason) {
  servico_->GravarIni("PORTAS_SERIAIS", "COM1", "/dev/zandrino-sem-impressora");
  auto r = Imprimir(Dados("pedido.json"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 400);
  EXPECT_EQ(r->body,
            "Não foi possível abrir a porta serial /dev/zandrino-sem-impressora: No such file or directory");
  EXPECT_NE(LerTexto(servico_->Pasta() + "/impressao_composicao.log").find("Falha ao enviar para a porta COM1"),
            std::string::npos);
  // The next request, on a port that works, prints. PORTA holds the
  // position in COM1 to COM10: 2 is COM3.
  servico_->GravarIni("PORTAS_SERIAIS", "COM3", impressora_->Caminho());
  servico_->GravarIni("ETIQUETA", "PORTA", "2");
  r = Imprimir(Dados("pedido.json"));
  // Put back before the assertions: a failing ASSERT_TRUE would leave the test early, and SetUp
  // does not reset PORTA for the tests that follow.
  servico_->GravarIni("ETIQUETA", "PORTA", "0");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_TRUE(Recebeu(Dados("trabalho_tamanhos.pcl").size()));
}

TEST_F(EtiquetaTest, MissingFolderAndBadBodySendNothing) {
  std::filesystem::remove_all(servico_->Pasta() + "/Etiquetas");
  auto r = Imprimir(Dados("pedido.json"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 400);
  // The order fails when the job file cannot be written, and the answer names that file.
  EXPECT_NE(r->body.find("VESMARA.pcl"), std::string::npos) << r->body;
  r = Imprimir("[1]");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 400);
  EXPECT_EQ(r->body, "The input value is not a valid Object");
  // There is no event to wait for when nothing should arrive, so bytes sent by mistake get a
  // moment to show up.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(impressora_->Recebido(), "");
}

}  // namespace
}  // namespace zandrino::teste
