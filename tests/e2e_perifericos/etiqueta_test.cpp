// POST /etiqueta_composicao/imprimir on the real service, the label printer
// played by serial-sim behind a pseudo-terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <string>

#include "servico_teste.h"
#include "simulador_serial.h"

namespace zandrino::teste {
namespace {

std::string Dados(const std::string& nome) {
  std::ifstream f(std::string(DADOS_ETIQUETA) + "/" + nome, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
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
  void SetUp() override {
    std::filesystem::create_directories(servico_->Pasta() + "/Etiquetas");
    sim::OpcoesSimulador o;
    o.tipo = sim::TipoDispositivo::Etiqueta;
    o.link = servico_->Pasta() + "/impressora-etiquetas";
    impressora_ = std::make_unique<sim::SimuladorSerial>(o);
    servico_->GravarIni("PORTAS_SERIAIS", "COM1", impressora_->Caminho());
  }

  static httplib::Result Imprimir(const std::string& corpo, const std::string& reimpressao = "1") {
    return servico_->Cliente().Post(("/etiqueta_composicao/imprimir?REIMPRESSAO=" + reimpressao).c_str(), corpo,
                                    "application/json");
  }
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
  ASSERT_TRUE(Recebeu(esperado.size() + reimpressao.size()));
  EXPECT_EQ(impressora_->Recebido(), esperado + reimpressao);
}

TEST_F(EtiquetaTest, ConcurrentJobsBothReachThePrinterWhole) {
  const std::string a = Dados("trabalho_tamanhos.pcl"), b = Dados("trabalho_reimpressao.pcl");
  auto primeiro = std::async(std::launch::async, [] { return Imprimir(Dados("pedido.json"), "1"); });
  auto segundo = std::async(std::launch::async, [] { return Imprimir(Dados("pedido.json"), "0"); });
  auto r1 = primeiro.get(), r2 = segundo.get();
  ASSERT_TRUE(r1 && r2);
  EXPECT_EQ(r1->status, 200);
  EXPECT_EQ(r2->status, 200);
  ASSERT_TRUE(Recebeu(a.size() + b.size()));
  std::string recebido = impressora_->Recebido();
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
  EXPECT_NE(r->body.find("VESMARA.pcl"), std::string::npos) << r->body;
  r = Imprimir("[1]");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 400);
  EXPECT_EQ(r->body, "The input value is not a valid Object");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(impressora_->Recebido(), "");
}

}  // namespace
}  // namespace zandrino::teste
