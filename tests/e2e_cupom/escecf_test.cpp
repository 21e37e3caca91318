// The coupon routes on the model "EscECF": the real service drives the
// emulated printer of tools/serial-sim over a pseudo-terminal (COM1 through
// PORTAS_SERIAIS) at the tab's baud rate. The emulator keeps its fiscal
// memory in the shop's ECFV folder, so the tape is read as for the virtual ECF.
#include <filesystem>
#include <fstream>
#include <future>

#include "fixture_cupom.h"
#include "simulador_ecf.h"

namespace zandrino::teste {
namespace {
namespace fs = std::filesystem;

class EscECFTest : public FixtureCupom {
 protected:
  void SetUp() override {
    FixtureCupom::SetUp();
    impressora_ = std::make_unique<sim::SimuladorECF>("escecf", PastaECF(), servico_.Pasta() + "/ttyECF");
    servico_.GravarIni("PORTAS_SERIAIS", "COM1", impressora_->Caminho());
    servico_.GravarIni("ECF", "Modelo", "EscECF");
    servico_.GravarIni("ECF", "PortaCom", "COM1");
    servico_.GravarIni("ECF", "BaudRate", "115200");
    // A printer without power fails the sale after a few seconds of silence.
    servico_.GravarIni("ECF", "TimeOut", "1");
  }
  void TearDown() override {
    FixtureCupom::TearDown();
    impressora_.reset();
  }

  void Papel(const std::string& estado) { std::ofstream(PastaECF() + "/papel.txt") << estado; }
  std::string Estado() { return nlohmann::json::parse(Get("/cupom/estado")->body)["valor"]; }
  size_t Contar(const std::string& trecho) {
    std::string fita = Fita();
    size_t n = 0;
    for (size_t p = fita.find(trecho); p != std::string::npos; p = fita.find(trecho, p + 1)) ++n;
    return n;
  }

  std::unique_ptr<sim::SimuladorECF> impressora_;
};

TEST_F(EscECFTest, ConnectsAndAnswersItsSerialNumber) {
  Iniciar();
  auto r = Post("/cupom/conectaecf?IP_PORTA=127.0.0.1:" + std::to_string(servico_.PortaSimulador()));
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(Estado(), "Livre");
  EXPECT_GE(impressora_->Emulador().Recebidos("IDENTIFICA"), 1);
}

TEST_F(EscECFTest, CardSaleReadingsCashMovementsCancellationAndTheZ) {
  Iniciar();
  auto venda = Venda(Cupom(3001, {Pagamento("DINHEIRO", 5), Pagamento("CARTAO CREDITO", 10, true)}));
  EXPECT_FALSE(venda["erroCupom"]) << venda.dump();
  ASSERT_EQ(venda["tEF"].size(), 1u);
  EXPECT_EQ(venda["itens"][0]["codICMSECF"], "01T1800");
  EXPECT_EQ(venda["itens"][1]["codICMSECF"], "F1");
  auto ops = OperacoesTEF();
  EXPECT_EQ(std::count(ops.begin(), ops.end(), "CNF"), 1);
  EXPECT_EQ(std::count(ops.begin(), ops.end(), "NCN"), 0);
  EXPECT_NE(Fita().find("VOLTE SEMPRE"), std::string::npos);
  EXPECT_NE(Fita().find("COMPROVANTE"), std::string::npos) << Fita();  // the card receipt, linked to the coupon
  EXPECT_EQ(Arquivos("VENDA_").size(), 1u);
  EXPECT_EQ(impressora_->Emulador().Recebidos("ABREVINCULADO"), 1);
  // A cash sale, the one the cancellation below undoes (only the last
  // document can be cancelled, and the card sale ended with its receipt).
  auto dinheiro = Venda(Cupom(3002, {Pagamento("DINHEIRO", 15)}));
  EXPECT_FALSE(dinheiro["erroCupom"]) << dinheiro.dump();

  struct Caso {
    const char* nome;
    const char* metodo;
    const char* caminho;
    const char* naFita;
  };
  const Caso casos[] = {
      {"cancel the last coupon", "GET", "/cupom/cancelarultimocupom", "CUPOM CANCELADO"},
      {"X reading", "POST", "/cupom/leiturax", "LEITURA X"},
      {"sangria", "POST", "/cupom/sangria?VALOR=10,50", "10,50"},
      {"suprimento", "POST", "/cupom/suprimento?VALOR=200", "200,00"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    auto resposta = std::string(caso.metodo) == "GET" ? Get(caso.caminho) : Post(caso.caminho);
    ASSERT_TRUE(resposta);
    EXPECT_EQ(resposta->status, 200) << resposta->body;
    EXPECT_EQ(nlohmann::json::parse(resposta->body)["status"], 0) << resposta->body;
    EXPECT_NE(Fita().find(caso.naFita), std::string::npos) << Fita();
  }
  auto z = Get("/cupom/reducaoz?EMPRESA=7");
  ASSERT_TRUE(z);
  ASSERT_EQ(z->status, 200) << z->body;
  auto registro = nlohmann::json::parse(z->body);
  EXPECT_FALSE(registro["num_Serie"].get<std::string>().empty());
  EXPECT_EQ(Arquivos("REDZ_").size(), 1u);
  EXPECT_EQ(Estado(), "Bloqueada");
}

TEST_F(EscECFTest, GerencialReportsFiscalMemoryReadingsAndMfdFilesComeFromThePrinter) {
  Iniciar();
  ASSERT_FALSE(Venda(Cupom(3401, {Pagamento("DINHEIRO", 15)}))["erroCupom"]);
  // A report the printer did not have is programmed over the line first.
  auto param = Get("/cupom/parametrosconfiguracao");
  ASSERT_TRUE(param);
  EXPECT_EQ(param->body, "Comando efetuado com sucesso");
  EXPECT_NE(Fita().find("PARAM. CONFIG."), std::string::npos) << Fita();
  EXPECT_EQ(impressora_->Emulador().Recebidos("PROGGERENCIAL"), 1);

  // The reading read to the host travels as lines and lands in a file.
  auto leitura = Get("/cupom/leituramemoriafiscal?TIPO_EMISSAO=0&TIPO=1&INT_INICIAL=1&INT_FINAL=10&TIPO_MF=S");
  ASSERT_TRUE(leitura);
  EXPECT_EQ(leitura->status, 200) << leitura->body;
  bool achou = false;
  for (const auto& e : fs::directory_iterator(servico_.Pasta() + "/ECF"))
    if (e.path().filename().string().rfind("Leitura_Interv_MFD_Simpl_", 0) == 0)
      achou = LerTexto(e.path()).find("LEITURA DA MEMORIA FISCAL") != std::string::npos;
  EXPECT_TRUE(achou);
  auto impressa = Get("/cupom/leituramemoriafiscal?TIPO_EMISSAO=1&TIPO=0&DT_INICIAL=01/01/2026&DT_FINAL=31/12/2030");
  ASSERT_TRUE(impressa);
  EXPECT_EQ(impressa->status, 200) << impressa->body;

  // The MFD file (Ato COTEPE 17/04) and the mirror, pulled over the line.
  auto mfd = Post("/cupom/espelho?TIPO_EMISSAO=0&TIPO=0&DATA_INICIAL=01/01/2026&DATA_FINAL=31/12/2030&ATO_COTEP=TRUE");
  ASSERT_TRUE(mfd);
  auto arquivo = nlohmann::json::parse(mfd->body);
  ASSERT_EQ(arquivo["status"], 0) << mfd->body;
  std::string texto = LerTexto(arquivo["valor"].get<std::string>());
  EXPECT_NE(texto.find("E01"), std::string::npos) << texto;
  EXPECT_EQ(texto.find("\nE14"), std::string::npos) << texto;  // cut to E01-E13
  auto espelho = Post("/cupom/espelho?TIPO_EMISSAO=1&TIPO=1&COO_INICIAL=1&COO_FINAL=5");
  ASSERT_TRUE(espelho);
  EXPECT_EQ(nlohmann::json::parse(espelho->body)["status"], 0) << espelho->body;
  EXPECT_GE(impressora_->Emulador().Recebidos("ESPELHOMFD"), 1);
}

TEST_F(EscECFTest, PaperOutMidCouponFailsTheSaleAndTheNextOneSellsOnceItIsBack) {
  Iniciar();
  // The paper runs out when the payment is due: the coupon stays open on the
  // printer, which cannot print its cancellation either.
  impressora_->Emulador().AoReceber("PAGAMENTO", 1, [this] { Papel("SEM"); });
  auto r = Venda(Cupom(3101, {Pagamento("DINHEIRO", 15)}));
  EXPECT_TRUE(r["erroCupom"]);
  EXPECT_EQ(r["mensagemErro"], "Impressora sem papel!") << r.dump();
  EXPECT_EQ(Arquivos("CANCELADA_").size(), 1u);
  EXPECT_TRUE(Arquivos("VENDA_").empty());

  Papel("");
  auto depois = Venda(Cupom(3102, {Pagamento("DINHEIRO", 15)}));
  EXPECT_FALSE(depois["erroCupom"]) << depois.dump();
  EXPECT_EQ(Contar("CUPOM CANCELADO"), 1u);  // the coupon left open, cancelled first
  EXPECT_EQ(Arquivos("VENDA_").size(), 1u);
}

TEST_F(EscECFTest, PowerLostMidCouponThenRecoveryWithTheSaleJournal) {
  Iniciar();
  // The printer loses power on the second item: the service gets silence.
  impressora_->Emulador().DesligarEm("VENDEITEM", 2);
  auto r = Venda(Cupom(3201, {Pagamento("CARTAO CREDITO", 15, true)}));
  EXPECT_TRUE(r["erroCupom"]);
  EXPECT_NE(r["mensagemErro"].get<std::string>().find("ECF"), std::string::npos) << r.dump();
  EXPECT_TRUE(OperacoesTEF().empty());  // no card was charged for a coupon that never finished
  EXPECT_EQ(Arquivos("CANCELADA_").size(), 1u);
  EXPECT_TRUE(Arquivos("PENDENTE_").empty());

  // Power back: the printer kept the open coupon with its first item; the
  // next sale cancels it and sells.
  impressora_->Religar();
  auto depois = Venda(Cupom(3202, {Pagamento("DINHEIRO", 15)}));
  EXPECT_FALSE(depois["erroCupom"]) << depois.dump();
  EXPECT_EQ(Contar("CUPOM CANCELADO"), 1u);
  EXPECT_EQ(Arquivos("VENDA_").size(), 1u);
  auto venda = nlohmann::json::parse(LerTexto(PastaIntegra() + "/" + Arquivos("VENDA_")[0]));
  EXPECT_EQ(venda["codVenda"], 3202);
}

TEST_F(EscECFTest, ServiceKilledAfterTheCloseIsReportedAsTheSaleTheDeviceMade) {
  // The service dies while the card is being confirmed; at its restart the
  // journal and the printer's last closed coupon tell it the sale was made.
  RegrasSimulador regras;
  RegraSimulador calado;
  calado.operacao = "CNF";
  calado.acao = "silencio";
  regras.regras.push_back(calado);
  RegrasTEF(regras);
  IniciarFilhoProprio();
  auto venda = std::async(std::launch::async, [this] {
    return Post("/cupom/imprimircupom?EMPRESA=7&USUARIO=ana",
                Cupom(3301, {Pagamento("CARTAO CREDITO", 15, true)}).dump());
  });
  ASSERT_TRUE(Aguardar([&] { return !tef_->Recebidos("CNF").empty(); }, 20000));
  MatarFilhoProprio();
  venda.wait();

  RegrasTEF(RegrasSimulador{});
  IniciarFilhoProprio();
  ASSERT_TRUE(Aguardar([&] { return !Arquivos("VENDA_").empty(); }));
  EXPECT_TRUE(Arquivos("CANCELADA_").empty());
  EXPECT_TRUE(tef_->Recebidos("NCN").empty());
  EXPECT_EQ(Contar("CUPOM CANCELADO"), 0u);
  auto registro = nlohmann::json::parse(LerTexto(PastaIntegra() + "/" + Arquivos("VENDA_")[0]));
  EXPECT_EQ(registro["codVenda"], 3301);
  EXPECT_FALSE(registro["erroCupom"]);
}

}  // namespace
}  // namespace zandrino::teste
