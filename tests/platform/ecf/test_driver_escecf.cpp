// The EsC-ECF driver over a pseudo-terminal against the emulator in
// tools/serial-sim: the commands of a day, the status bytes the device
// reports, damaged answers, and the power going off in the middle of a coupon.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/base/arquivo_atomico.h"
#include "platform/ecf/componente_ecf.h"
#include "platform/ecf/escecf/driver_escecf.h"
#include "platform/ecf/modelos_ecf.h"
#include "simulador_ecf.h"

namespace zandrino {
namespace {

namespace fs = std::filesystem;

class DriverEscECFTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pasta_ = fs::temp_directory_path() / ("escecf_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(pasta_);
    fs::create_directories(pasta_);
    sim_ = std::make_unique<sim::SimuladorECF>("escecf", (pasta_ / "memoria").string(), (pasta_ / "tty").string());
    driver_ = std::make_unique<DriverEscECF>();
    ParametrosConexaoECF p;
    p.porta = sim_->Caminho();
    p.timeOut = 1;  // the power-cut cases wait this long for silence
    driver_->Ativar(p);
  }
  void TearDown() override {
    driver_.reset();
    sim_.reset();
    fs::remove_all(pasta_);
  }

  void Arquivo(const std::string& nome, const std::string& conteudo) {
    std::ofstream(pasta_ / "memoria" / nome) << conteudo;
  }
  std::string Fita() { return LerArquivo((pasta_ / "memoria" / "fita.txt").string()); }

  void VendeArroz() {
    driver_->VendeItem("A1", "ARROZ", "18,00", 2000, 5500, 0, "UN", "$", "D");  // 11,00
  }

  fs::path pasta_;
  std::unique_ptr<sim::SimuladorECF> sim_;
  std::unique_ptr<DriverEscECF> driver_;
};

TEST_F(DriverEscECFTest, ModelEscECFHasADriver) {
  EXPECT_NO_THROW(CriarDriverECF(NumeroModeloECF("EscECF")));
}

TEST_F(DriverEscECFTest, ACouponAndTheReadingsOfTheDay) {
  auto id = driver_->Identificacao();
  EXPECT_FALSE(id.numSerie.empty());
  EXPECT_EQ(driver_->Estado(), EstadoECF::Livre);
  ASSERT_FALSE(driver_->LerFormasPagamento().empty());
  EXPECT_EQ(driver_->LerFormasPagamento()[0].descricao, "DINHEIRO");

  driver_->AbreCupom("11144477735", "JOSÉ DA SILVA", "RUA A");
  EXPECT_EQ(driver_->Estado(), EstadoECF::Venda);
  EXPECT_TRUE(driver_->UltimoST2() & escecf::kCupomAberto);
  VendeArroz();
  driver_->VendeItem("R2", "PÃO", "FF", 1000, 2500, 0, "UN", "$", "D");
  EXPECT_EQ(driver_->Subtotal(), Dinheiro::DeCentavos(1350));
  driver_->SubtotalizaCupom(Dinheiro::DeCentavos(-50), "");
  driver_->EfetuaPagamento("01", Dinheiro::DeCentavos(2000), "", false);
  EXPECT_EQ(driver_->TotalPago(), Dinheiro::DeCentavos(2000));
  driver_->FechaCupom("VOLTE SEMPRE\r\nOBRIGADO");
  EXPECT_EQ(driver_->Estado(), EstadoECF::Livre);
  EXPECT_EQ(driver_->CooUltimoCupomFechado(), driver_->Contador("COO") );
  std::string fita = Fita();
  EXPECT_NE(fita.find("JOSÉ DA SILVA"), std::string::npos);  // accents survive the Latin-1 wire
  EXPECT_NE(fita.find("PÃO"), std::string::npos);
  EXPECT_NE(fita.find("OBRIGADO"), std::string::npos);

  // Cash out and in, a gerencial report, X and Z.
  driver_->AbreNaoFiscal("");
  driver_->RegistraItemNaoFiscal("01", Dinheiro::DeCentavos(300), "");
  driver_->EfetuaPagamentoNaoFiscal("01", Dinheiro::DeCentavos(300), "", false);
  driver_->FechaNaoFiscal("");
  driver_->AbreRelatorioGerencial(1);
  driver_->LinhaRelatorioGerencial("LINHA 1\nLINHA 2");
  driver_->FechaRelatorio();
  driver_->LeituraX();
  auto antes = driver_->DadosReducaoZ();
  EXPECT_EQ(antes.vendaBruta, Dinheiro::DeCentavos(1350));
  driver_->ReducaoZ(DataHoraECF{});
  auto z = driver_->DadosUltimaReducaoZ();
  EXPECT_EQ(z.crz, antes.crz + 1);
  EXPECT_EQ(z.vendaBruta, Dinheiro::DeCentavos(1350));

  // Readings to the host and the fiscal files.
  auto linhas = driver_->LeituraMemoriaFiscalSerial(1, 1, true);
  EXPECT_FALSE(linhas.empty());
  PeriodoMFD periodo;
  periodo.porCOO = true;
  periodo.cooInicial = 1;
  periodo.cooFinal = 999;
  const std::string mfd = (pasta_ / "mfd.txt").string();
  driver_->ArquivoMFD(periodo, mfd);
  EXPECT_NE(LerArquivo(mfd).find("E01"), std::string::npos);
  const std::string mf = (pasta_ / "mf.bin").string();
  driver_->ArquivoMFBinario(mf);
  EXPECT_FALSE(LerArquivo(mf).empty());

  // A raw command and its answer.
  EXPECT_EQ(driver_->EnviaComando("ESTADO", 0), "6");  // blocked after the Z until the next day
}

TEST_F(DriverEscECFTest, StatusBytesBecomeTheDevicesErrors) {
  struct Caso {
    const char* nome;
    const char* arquivo;
    const char* conteudo;
    std::function<void(DriverEscECF&)> comando;
    const char* mensagem;
    bool semPapel;
  };
  const Caso casos[] = {
      {"paper out", "papel.txt", "SEM", [](DriverEscECF& d) { d.AbreCupom("", "", ""); }, "Impressora sem papel",
       true},
      {"cover open", "tampa.txt", "ABERTA", [](DriverEscECF& d) { d.LeituraX(); }, "Tampa da impressora aberta",
       false},
      {"fiscal memory full", "memoria.txt", "CHEIA", [](DriverEscECF& d) { d.AbreCupom("", "", ""); },
       "Memória fiscal esgotada", false},
      {"unknown payment form", "nada.txt", "", [](DriverEscECF& d) {
         d.AbreCupom("", "", "");
         d.VendeItem("A1", "ARROZ", "18,00", 1000, 1000, 0, "UN", "$", "D");
         d.SubtotalizaCupom(Dinheiro{}, "");
         try {
           d.EfetuaPagamento("77", Dinheiro::DeCentavos(100), "", false);
         } catch (...) {
           d.CancelaCupom();
           throw;
         }
       },
       "Comando não permitido no estado atual do ECF: ", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    Arquivo(c.arquivo, c.conteudo);
    try {
      c.comando(*driver_);
      ADD_FAILURE() << "the command went through";
    } catch (const EECFSemPapel& e) {
      EXPECT_TRUE(c.semPapel);
      EXPECT_EQ(std::string(e.what()).rfind(c.mensagem, 0), 0u) << e.what();
    } catch (const EECF& e) {
      EXPECT_FALSE(c.semPapel);
      EXPECT_EQ(std::string(e.what()).rfind(c.mensagem, 0), 0u) << e.what();
    }
    Arquivo(c.arquivo, "");
    EXPECT_EQ(driver_->Estado(), EstadoECF::Livre);
  }
  // A day with movement that has passed: only the Z goes through, and the
  // status byte says so.
  driver_->AbreCupom("", "", "");
  VendeArroz();
  driver_->SubtotalizaCupom(Dinheiro{}, "");
  driver_->EfetuaPagamento("01", Dinheiro::DeCentavos(1100), "", false);
  driver_->FechaCupom("");
  Arquivo("relogio.txt", "90000");  // 25 hours on
  try {
    driver_->AbreCupom("", "", "");
    ADD_FAILURE() << "a coupon opened on a day that needs its Z";
  } catch (const EECF& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Redução Z pendente", 0), 0u) << e.what();
  }
  EXPECT_TRUE(driver_->UltimoST2() & escecf::kReducaoZPendente);
  EXPECT_EQ(driver_->Estado(), EstadoECF::RequerZ);
  driver_->ReducaoZ(DataHoraECF{});
  EXPECT_FALSE(driver_->UltimoST2() & escecf::kReducaoZPendente);
  // Little paper is a flag, not an error.
  Arquivo("papel.txt", "POUCO");
  EXPECT_TRUE(driver_->Flags().poucoPapel);
  EXPECT_TRUE(driver_->UltimoST1() & escecf::kPoucoPapel);
}

TEST_F(DriverEscECFTest, DamagedAnswersAreAskedForAgainWithoutRepeatingTheCommand) {
  driver_->AbreCupom("", "", "");
  sim_->Emulador().DanificarRespostas(2);
  VendeArroz();
  EXPECT_EQ(sim_->Emulador().Recebidos("VENDEITEM"), 1);
  EXPECT_EQ(driver_->Subtotal(), Dinheiro::DeCentavos(1100));  // sold once
  // More damage than the driver's patience: a clear error, the device intact.
  sim_->Emulador().DanificarRespostas(100);
  EXPECT_THROW(driver_->Subtotal(), EECF);
  sim_->Emulador().DanificarRespostas(0);
  EXPECT_EQ(driver_->Subtotal(), Dinheiro::DeCentavos(1100));
}

TEST_F(DriverEscECFTest, PowerLostMidCouponThenBackWithTheCouponStillOpen) {
  driver_->AbreCupom("", "", "");
  VendeArroz();
  sim_->Emulador().DesligarEm("VENDEITEM", 2);
  try {
    VendeArroz();
    ADD_FAILURE() << "a device without power answered";
  } catch (const EECF& e) {
    EXPECT_NE(std::string(e.what()).find("ECF"), std::string::npos) << e.what();
  }
  sim_->CortarEnergia();
  EXPECT_THROW(driver_->Estado(), EECF);  // the port is gone
  sim_->Religar();
  // The memory kept the open coupon with its one item; the driver reopens the port.
  EXPECT_EQ(driver_->Estado(), EstadoECF::Venda);
  EXPECT_EQ(driver_->Subtotal(), Dinheiro::DeCentavos(1100));
  driver_->CancelaCupom();
  EXPECT_EQ(driver_->Estado(), EstadoECF::Livre);
  EXPECT_NE(Fita().find("CUPOM CANCELADO"), std::string::npos);
}

TEST_F(DriverEscECFTest, ComponentOverTheModelList) {
  // The same device through the component the coupon wrapper uses.
  driver_.reset();
  ComponenteECF ecf;
  ecf.DefinirModelo(NumeroModeloECF("EscECF"));
  ecf.DefinirPorta(sim_->Caminho());
  ecf.DefinirTimeOut(1);
  ecf.Ativar();
  EXPECT_EQ(ecf.Estado(), EstadoECF::Livre);
  EXPECT_FALSE(ecf.Identificacao().numSerie.empty());
  ecf.Desativar();
}

}  // namespace
}  // namespace zandrino
