/*
 * Runs the real TEF controller and its file exchange against a simulated payment manager, checking
 * what the caller gets back and which requests reached the manager. The fixture runs the simulator
 * on a thread of its own over two folders, and Novo builds a controller whose operator, message
 * window, waits and, by default, text printer are doubles that record what they are asked. A test
 * writes its settings before Novo, makes a sale, and follows it to a confirmation (CNF) or an undo
 * (NCN) in the simulator's list of requests.
 */
#include "tef/controller_tef.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <deque>
#include <filesystem>
#include <thread>

#include "host/core/programa.h"
#include "host/log/destinos_log.h"
#include "host/operator/operador_roteirizado.h"
#include "host/settings/settings.h"
#include "platform/base/erro.h"
#include "platform/printing/impressoras.h"
#include "simulador_tef.h"
#include "support/ci/ambiente_ci.h"
#include "support/cups/cups_temporario.h"

namespace zandrino {
namespace {
namespace fs = std::filesystem;

// A fiscal printer that records what it prints and fails on cue.
// An exact amount from its text ("25,50").
Dinheiro R(const char* texto) { return LerDinheiro(texto).value(); }

// Printed lines go to impresso and the other recorded actions to eventos, so a test can check the
// paper and the order of opening, reconnecting and closing separately. A call that throws records
// nothing.
class EcfDeTeste : public IImpressoraFiscalTEF {
 public:
  std::vector<std::string> impresso;
  std::vector<std::string> eventos;
  std::deque<bool> falhasLinha;  // front: whether the next line fails
  std::string estado = "Livre";
  bool falharAbertura = false;
  bool conectada = true;         // false: nothing answers until Reconectar
  bool recusarGerencial = false;  // connected, but a gerencial report cannot open

  void AbreCupomVinculado(const std::string& coo, const std::string& forma, Dinheiro valor) override {
    if (falharAbertura) throw EZandrino("Erro Abrir Vinculado");
    // Whole division drops the cents, so 1000 cents is recorded as 10 and 1050 would be too.
    eventos.push_back("abre " + coo + " " + forma + " " + std::to_string(valor.Centavos() / 100));
  }
  void LinhaRelatorioGerencial(const std::string& linha) override {
    // The entry is taken off before the throw, so a retry of the same line uses the next one. With
    // {false, true} the first line prints, the second fails, and from then on the empty queue lets
    // lines through.
    bool falha = !falhasLinha.empty() && falhasLinha.front();
    if (!falhasLinha.empty()) falhasLinha.pop_front();
    if (falha) throw EZandrino("Timeout na porta serial");
    impresso.push_back(linha);
  }
  void FechaRelatorio() override { eventos.push_back("fecha"); }
  void AbreRelatorioGerencial(int) override {
    // The connection is checked before the refusal, so a printer that is both disconnected and
    // refusing reports that it is not active.
    if (!conectada) throw EZandrino("Abrir relatório gerencial: ECF não está ativo");
    if (recusarGerencial) throw EZandrino("Abrir relatório gerencial: cupom aberto");
    eventos.push_back("gerencial");
  }
  void CupomVinculado(const std::string&, const std::string&, Dinheiro, const std::vector<std::string>&,
                      int) override {}
  std::string Estado() override {
    if (!conectada) throw EZandrino("Estado do ECF: ECF não está ativo");
    return estado;
  }
  bool PoucoPapel() override {
    if (!conectada) throw EZandrino("Pouco papel: ECF não está ativo");
    return false;
  }
  void Reconectar() override {
    // From here on Estado, PoucoPapel and the gerencial report answer again, which is how a retry
    // after reconnecting can succeed.
    conectada = true;
    eventos.push_back("reconecta");
  }
  void PulaLinhasEntreCupons() override {}
  void CortaPapel(bool) override {}
};

// Keeps the whole series of messages, while RetornaMensagem gives back the latest, or an empty
// text before the first.
class AvisoDeTeste : public IAvisoTEF {
 public:
  std::vector<std::string> textos;
  void AtualizaMensagem(const std::string& m) override { textos.push_back(m); }
  std::string RetornaMensagem() const override { return textos.empty() ? "" : textos.back(); }
  void MensagemTemporizada(const std::string&, int) override {}
};

// One job handed to the text printer double; a receipt cut in two shows up as two of these.
struct Trabalho {
  std::string impressora, texto;
};

class ControllerTEFTeste : public ::testing::Test {
 protected:
  // The order matters: the program folder is defined before CaminhoIni() is used, the adapters are
  // registered before a controller is built, and the exchange folders exist before the simulator's
  // thread starts on them.
  void SetUp() override {
    char modelo[] = "/tmp/tef-controller-XXXXXX";
    // The closing slash is needed because paths are built by plain joining, as in pasta_ + "req".
    pasta_ = std::string(mkdtemp(modelo)) + "/";
    DefinirPrograma(pasta_, "zandrino");
    // The real exchange component (against the simulated manager) and the
    // real CUPS queue, as the program registers them.
    AdaptadoresTEF reais;
    reais.criarComponente = [](const ConfiguracaoTEF& c) -> std::unique_ptr<ITEF> {
      return std::make_unique<ComponenteTEFArquivos>(c);
    };
    reais.imprimirTexto = ImprimirTexto;
    reais.impressoraPadrao = ImpressoraPadrao;
    DefinirAdaptadoresTEF(std::move(reais));
    fs::create_directories(pasta_ + "req");
    fs::create_directories(pasta_ + "resp");
    // Print failures are logged: their Datadog records stay on loopback.
    GravarIni("DATADOG", "URL", "http://127.0.0.1:9/v1/input", CaminhoIni());
    Ini("TefReq", pasta_ + "req");
    Ini("TefResp", pasta_ + "resp");
    Ini("TempoEsperaTEF", "0");
    Ini("TempoStsTEF", "400");
    Ini("TempoRespostaTEF", "800");
    // Tests that do not write QtdeVias themselves get two copies, which the expected lines of the
    // fiscal printer tests count on.
    Ini("QtdeVias", "2");
    simulador_ = std::make_unique<SimuladorTEF>(pasta_ + "req", pasta_ + "resp");
    // The thread uses simulador_ and parar_ of this fixture, so TearDown must join it before they
    // are destroyed.
    linha_ = std::thread([this] { simulador_->Rodar(parar_, 2); });
  }
  void TearDown() override {
    // The flag is raised before the join, since the simulator's loop runs until it sees it. The
    // folders it works in are deleted after that.
    parar_ = true;
    linha_.join();
    // The sender reads the intake address when it sends: the settings file
    // must outlive the queue.
    AguardarEnviosDatadog(20000);
    fs::remove_all(pasta_);
  }
  void Ini(const std::string& chave, const std::string& valor) {
    GravarIni("TEF", chave, valor, CaminhoIni());
  }
  // Replaces the rules as a whole while the simulator keeps running, so a test can change the
  // manager's behaviour between two requests of one controller.
  void Regras(RegrasSimulador regras) { simulador_->DefinirRegras(std::move(regras)); }

  std::unique_ptr<TControllerTEF> Novo(const std::string& gerenciador = "PAYGO",
                                       IImpressoraFiscalTEF* ecf = nullptr, bool cupsReal = false) {
    DependenciasTEF dep;
    // A bare pointer: operador_ must outlive the controller, so a test may replace it only while
    // no controller is alive.
    dep.operador = operador_.get();
    dep.aviso = aviso_;
    // Waits are noted instead of slept, so they cost no time and a test can look for a given
    // length in esperas_.
    dep.esperar = [this](int ms) { esperas_.push_back(ms); };
    // For the real queue the function is left unset, and the ImprimirTexto registered in SetUp
    // does the printing.
    if (!cupsReal)
      dep.imprimirTexto = [this](const std::string& impressora, const std::string& texto,
                                 const std::string&) {
        if (falharImpressora_) throw EZandrino("cups: impressora parada");
        trabalhos_.push_back({impressora, texto});
        return static_cast<int>(trabalhos_.size());
      };
    dep.impressoraPadrao = [] { return std::string("Padrao"); };
    // The test owns the printer: the controller holds it without owning it.
    return std::make_unique<TControllerTEF>(gerenciador, std::shared_ptr<IImpressoraFiscalTEF>(std::shared_ptr<void>(), ecf),
                                            std::move(dep));
  }

  // Picks the operator's boxes of one kind, in the order shown: "informar" for messages,
  // "perguntar" for questions.
  std::vector<std::string> Caixas(const std::string& tipo) {
    std::vector<std::string> textos;
    for (auto& caixa : operador_->Caixas())
      if (caixa.tipo == tipo) textos.push_back(caixa.texto);
    return textos;
  }

  std::string pasta_;
  std::unique_ptr<SimuladorTEF> simulador_;
  // Atomic because the test thread sets it while the simulator's thread reads it.
  std::atomic<bool> parar_{false};
  std::thread linha_;
  std::unique_ptr<OperadorRoteirizado> operador_ = std::make_unique<OperadorRoteirizado>();
  std::shared_ptr<AvisoDeTeste> aviso_ = std::make_shared<AvisoDeTeste>();
  std::vector<int> esperas_;
  std::vector<Trabalho> trabalhos_;
  bool falharImpressora_ = false;
};

TEST_F(ControllerTEFTeste, VendaAprovadaComUmCartao) {
  auto tef = Novo();

  auto cartao = (tef->SolicitaVendaTEF("123", "03", R("25.5"), 3, TTipoCartao::tcCartaoCredito, 1, "v"));

  ASSERT_TRUE(cartao);
  const auto& r = *cartao;
  EXPECT_FALSE(r.FNSU.empty());
  EXPECT_EQ(r.FBandeira, "MASTERCARD");
  EXPECT_EQ(r.FOperador, "REDECARD");
  EXPECT_FALSE(r.FCodigoAutorizacao.empty());
  // The main receipt text is the customer's copy; the shop's copy is held apart, and the complete
  // one keeps the fields of the exchange with their CRLF line ends.
  EXPECT_EQ(r.FComprovante, r.FComprovante1via);
  EXPECT_NE(r.FComprovante1via.find("VIA CLIENTE"), std::string::npos);
  EXPECT_NE(r.FComprovante2via.find("VIA ESTABELECIMENTO"), std::string::npos);
  EXPECT_NE(r.FComprovanteCompleto.find("040-000 = MASTERCARD\r\n"), std::string::npos);
  // The call passes 3 as its fourth argument, yet the result says 1: the number of instalments
  // does not come from the request.
  EXPECT_EQ(r.FQtdeParcela, 1);
  EXPECT_FALSE(r.FFinalizacao.empty());
  // Instalments and card type are the manager's questions, never sent.
  auto pedido = simulador_->Recebidos("CRT").at(0).arquivo;
  EXPECT_EQ(pedido.Valor("002-000"), "123");
  EXPECT_FALSE(pedido.Contem("018-000"));
  // The manager's approval text reaches the message window.
  ASSERT_FALSE(aviso_->textos.empty());
  EXPECT_EQ(aviso_->textos.back(), "TRANSACAO APROVADA");

  auto json = ParaJson(r);
  // Fixes both the name and the position of the first key: the leading F goes and the next letter
  // becomes small, so FNSU is nSU. A JSON type that sorts its keys would put comprovante first and
  // fail here.
  EXPECT_EQ(json.begin().key(), "nSU");
  EXPECT_TRUE(json.contains("comprovante1via"));

  EXPECT_TRUE(tef->EnviarCNF("123", "v"));
  ASSERT_EQ(simulador_->Recebidos("CNF").size(), 1u);
  // The confirmation must name the sale it closes, so its field 012-000 carries the NSU of the
  // approval.
  EXPECT_EQ(simulador_->Recebidos("CNF")[0].arquivo.Valor("012-000"), r.FNSU);
}

// Both approvals stay pending until the sale ends, and the single EnviarCNF at the end confirms
// the two of them, hence two CNF requests.
TEST_F(ControllerTEFTeste, VendaComDoisCartoesTomaORetornoDoSegundo) {
  auto tef = Novo();
  auto primeiroCartao = (tef->SolicitaVendaTEF("0", "03", R("10"), 1, TTipoCartao::tcCartaoDebito, 1, "v"));
  ASSERT_TRUE(primeiroCartao);
  std::string primeiro = primeiroCartao->FNSU;
  auto segundo = (tef->SolicitaVendaTEF("0", "04", R("15"), 1, TTipoCartao::tcCartaoCredito, 2, "v"));
  ASSERT_TRUE(segundo);
  EXPECT_NE(segundo->FNSU, primeiro);
  EXPECT_FALSE(simulador_->Recebidos("CRT")[0].arquivo.Contem("002-000"));  // coupon "0"
  tef->EnviarCNF("0", "v");
  EXPECT_EQ(simulador_->Recebidos("CNF").size(), 2u);
}

TEST_F(ControllerTEFTeste, CartaoRecusadoNaoPreencheRetorno) {
  RegrasSimulador regras;
  // 99 is above the limit of 20, so the manager refuses. With no approved card before it, the
  // refusal gives an empty result and a message, not an exception.
  regras.aprovarAte = 20;
  Regras(regras);
  auto tef = Novo();
  EXPECT_FALSE(tef->SolicitaVendaTEF("1", "03", R("99"), 1, TTipoCartao::tcCartaoCredito, 1, "v"));

  EXPECT_EQ(Caixas("informar"), std::vector<std::string>{"TRANSACAO NEGADA"});
  EXPECT_EQ(tef->UltimaMensagem(), "TRANSACAO NEGADA");
}

TEST_F(ControllerTEFTeste, OperadorQueParaEncerraAVendaComAMensagemDoGerenciador) {
  RegrasSimulador regras;
  // With a limit of 50, the 30 passes and the 80 is refused. One card is already charged by then,
  // so the operator is asked whether to go on with another form of payment.
  regras.aprovarAte = 50;
  Regras(regras);
  auto tef = Novo();
  ASSERT_TRUE(tef->SolicitaVendaTEF("1", "03", R("30"), 1, TTipoCartao::tcCartaoCredito, 1, "v"));
  // The answer must be queued before the sale that asks the question.
  operador_->ResponderPergunta(false);
  try {
    tef->SolicitaVendaTEF("1", "03", R("80"), 1, TTipoCartao::tcCartaoCredito, 2, "v");
    ADD_FAILURE() << "a venda seguiu";
  } catch (const EZandrino& erro) {
    // A result of 0 from rfind with start position 0 means the message begins with this text; what
    // follows it is left open.
    EXPECT_EQ(std::string(erro.what()).rfind(
                  "Gostaria de continuar a transação com outra(s) forma(s) de pagamento", 0),
              0u);
  }
  // The first card is undone.
  EXPECT_EQ(simulador_->Recebidos("NCN").size(), 1u);
  // A later failure in a new sale is not mistaken for the same stop.
  EXPECT_FALSE(tef->SolicitaVendaTEF("2", "03", R("90"), 1, TTipoCartao::tcCartaoCredito, 1, "v"));
}

TEST_F(ControllerTEFTeste, GerenciadorQueNuncaRespondeDaErroClaroESemPendencias) {
  RegrasSimulador regras;
  regras.semResposta = true;
  Regras(regras);
  auto tef = Novo();
  try {
    tef->SolicitaVendaTEF("1", "03", R("10"), 1, TTipoCartao::tcCartaoCredito, 1, "v");
    ADD_FAILURE();
  } catch (const EZandrino& erro) {
    EXPECT_NE(std::string(erro.what()).find("não respondeu"), std::string::npos) << erro.what();
  }
  // No approval ever arrived, so there is nothing to undo and the cancellation sends no NCN.
  tef->CancelaTransacaoTEF("v");
  EXPECT_TRUE(simulador_->Recebidos("NCN").empty());

}

TEST_F(ControllerTEFTeste, ExecucaoInterrompidaEntreAprovacaoEConfirmacaoERecuperadaNoInicio) {
  std::string nsu;
  {
    // The block ends without a confirmation, so the controller is destroyed with its sale pending,
    // as when the program stops halfway. The exchange folders stay for the next one.
    auto tef = Novo("TEFDIAL");
    auto cartao = (tef->SolicitaVendaTEF("7", "03", R("42"), 1, TTipoCartao::tcCartaoCredito, 1, "v"));
    ASSERT_TRUE(cartao);
    nsu = cartao->FNSU;
  }
  auto tef = Novo("TEFDIAL");
  // Building the second controller is enough: it undoes the sale left behind, names its NSU to the
  // operator, and does not confirm it.
  ASSERT_EQ(simulador_->Recebidos("NCN").size(), 1u);
  EXPECT_EQ(simulador_->Recebidos("NCN")[0].arquivo.Valor("012-000"), nsu);
  EXPECT_TRUE(simulador_->Recebidos("CNF").empty());
  ASSERT_EQ(Caixas("informar").size(), 1u);
  EXPECT_NE(Caixas("informar")[0].find(nsu), std::string::npos);
}

TEST_F(ControllerTEFTeste, ComprovanteNaImpressoraFiscal) {
  struct Caso {
    const char* nome;
    std::deque<bool> falhas;
    std::string estado;
    std::deque<bool> respostas;
    bool falharAbertura;
    bool esperado;
    std::vector<std::string> impresso;
    bool reconectou;
  };
  // One copy comes out as A followed by four B lines, and the setting of two copies gives the ten
  // entries.
  const std::vector<std::string> duasVias = {"A", "B", "B", "B", "B", "A", "B", "B", "B", "B"};
  // The second case shows that a retry resumes at the failed line: A is printed, B fails, the
  // operator says yes, and A is not printed again. In the third the state "Relatório" makes the
  // retry skip the reconnection. Answering no leaves just the A on paper.
  const Caso casos[] = {
      {"imprime", {}, "Livre", {}, false, true, duasVias, false},
      {"tenta de novo e reconecta", {false, true}, "Livre", {true}, false, true, duasVias, true},
      {"em relatorio tenta sem reconectar", {true}, "Relatório", {true}, false, true, duasVias, false},
      {"operador desiste", {false, true}, "Livre", {false}, false, false, {"A"}, false},
      {"falha ao abrir", {}, "Livre", {}, true, false, {}, false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    // A new operator per case starts with no boxes and no answers left over. The controller of the
    // previous case is already gone, so nothing still points at the old one.
    operador_ = std::make_unique<OperadorRoteirizado>();
    EcfDeTeste ecf;
    ecf.falhasLinha = caso.falhas;
    ecf.estado = caso.estado;
    ecf.falharAbertura = caso.falharAbertura;
    for (bool r : caso.respostas) operador_->ResponderPergunta(r);
    auto tef = Novo("PAYGO", &ecf);
    ASSERT_TRUE(tef->SolicitaVendaTEF("55", "03", R("10"), 1, TTipoCartao::tcCartaoCredito, 1, "v"));
    // The simulator is shared by the cases and its list keeps growing, so the undo is checked as a
    // difference.
    size_t ncnAntes = simulador_->Recebidos("NCN").size();
    EXPECT_EQ(tef->ImprimirComprovante("55", "03", "A\r\nB", R("10"), &ecf, false, false, false, "v"), caso.esperado);
    EXPECT_EQ(ecf.impresso, caso.impresso);
    bool reconectou = std::find(ecf.eventos.begin(), ecf.eventos.end(), "reconecta") != ecf.eventos.end();
    EXPECT_EQ(reconectou, caso.reconectou);
    // When the coupon cannot be opened there is no "abre" event to look for. In the other cases
    // the report is closed even if the operator gave up.
    if (!caso.falharAbertura) {
      EXPECT_EQ(ecf.eventos.front(), "abre 55 03 10");
      EXPECT_EQ(ecf.eventos.back(), "fecha");
    }
    if (caso.esperado) {
      EXPECT_TRUE(Caixas("informar").empty());
      // Confirmed by the test, since a printed receipt leaves the sale pending; the next case then
      // starts with nothing to recover. On failure ImprimirComprovante itself sends the NCN.
      tef->EnviarCNF("55", "v");
    } else {
      EXPECT_EQ(Caixas("informar"),
                std::vector<std::string>{"Transação não foi efetuada. Favor reter o Cupom."});
      EXPECT_EQ(simulador_->Recebidos("NCN").size(), ncnAntes + 1);
    }
    if (!caso.respostas.empty())
      EXPECT_EQ(Caixas("perguntar").back(), "Impressora não responde. Deseja tentar novamente?");
  }
}

TEST_F(ControllerTEFTeste, ComprovanteSemImpressoraFiscalEscolheATextoPelaViaTef) {
  struct Caso {
    const char* viaTef;
    bool cortaPapel;
    std::vector<std::string> contem;  // one entry per job
  };
  // An empty ViaTef prints the customer's copy alone. With both copies chosen, CortaPapel decides
  // between one job holding both and two jobs, customer first. The complete receipt is the text of
  // the exchange, recognised by its 000-000 field.
  const Caso casos[] = {
      {"", false, {"VIA CLIENTE"}},
      {"Primeira e Segunda Via", false, {"VIA CLIENTE"}},
      {"Primeira e Segunda Via", true, {"VIA CLIENTE", "VIA ESTABELECIMENTO"}},
      {"Comprovante Completo", false, {"000-000 = CRT"}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(std::string(caso.viaTef) + (caso.cortaPapel ? " com corte" : ""));
    Ini("ViaTef", caso.viaTef);
    Ini("CortaPapel", caso.cortaPapel ? "S" : "N");
    Ini("QtdeVias", "1");
    // Jobs pile up in the fixture, so the count below needs an empty list for each case.
    trabalhos_.clear();
    auto tef = Novo();
    auto cartao = (tef->SolicitaVendaTEF("0", "03", R("10"), 1, TTipoCartao::tcCartaoCredito, 1, "v"));
    ASSERT_TRUE(cartao);
    ASSERT_TRUE(tef->ImprimirComprovante("0", "03", cartao->FComprovante, R("10"), nullptr, false, false, false, "v"));
    // Must stop the test on a mismatch, because the loop below indexes caso.contem by job number.
    ASSERT_EQ(trabalhos_.size(), caso.contem.size());
    for (size_t i = 0; i < trabalhos_.size(); ++i) {
      EXPECT_EQ(trabalhos_[i].impressora, "Padrao");
      EXPECT_NE(trabalhos_[i].texto.find(caso.contem[i]), std::string::npos) << trabalhos_[i].texto;
    }
    // The last job holds the shop's copy in the three cases with a ViaTef, including the complete
    // receipt, which contains both copies.
    bool segundaVia = trabalhos_.back().texto.find("VIA ESTABELECIMENTO") != std::string::npos;
    EXPECT_EQ(segundaVia, std::string(caso.viaTef) != "");
    tef->EnviarCNF("0", "v");
  }
  // A printer that refuses the job: false, not an escaped error.
  Ini("ViaTef", "");
  falharImpressora_ = true;
  auto tef = Novo();
  ASSERT_TRUE(tef->SolicitaVendaTEF("0", "03", R("10"), 1, TTipoCartao::tcCartaoCredito, 1, "v"));
  EXPECT_FALSE(tef->ImprimirComprovante("0", "03", "", R("10"), nullptr, false, false, false, "v"));
}

TEST_F(ControllerTEFTeste, ReimpressaoComBarraNEComCorte) {
  Ini("ViaTef", "");
  Ini("QtdeVias", "2");
  auto tef = Novo();
  EXPECT_TRUE(tef->PreparaReimpressaoTEF("LINHA 1\\nLINHA 2\\n<1B>w\\nLINHA 3"));
  ASSERT_EQ(trabalhos_.size(), 4u);  // two copies, each cut in two
  EXPECT_EQ(trabalhos_[0].texto, "LINHA 1\nLINHA 2\n");
  EXPECT_EQ(trabalhos_[1].texto, "LINHA 3\n");
  // The reply file of the reprint is removed once it has been printed.
  EXPECT_FALSE(fs::exists(pasta_ + "resp/IntPos_reimp.001"));
  // The pause of 5000 ms is seen through the recorded waits, not by timing the test.
  EXPECT_NE(std::find(esperas_.begin(), esperas_.end(), 5000), esperas_.end());
}

TEST_F(ControllerTEFTeste, CancelamentoPayGoImprimeOComprovanteEDescreveATransacao) {
  Ini("QtdeVias", "1");
  auto tef = Novo();
  auto cartao = (tef->SolicitaVendaTEF("0", "03", R("10.5"), 1, TTipoCartao::tcCartaoCredito, 1, "v"));
  ASSERT_TRUE(cartao);
  const std::string nsu = cartao->FNSU;
  tef->EnviarCNF("0", "v");
  // The text lists network, NSU and value after the closing message. 1050 cents appears as 10,5,
  // without the trailing zero, and the last argument being true puts the sentence about keeping
  // the coupon in front.
  std::string texto = tef->EnviarCNC("REDECARD", nsu, "", "0", Dinheiro::DeCentavos(1050), true);
  EXPECT_EQ(texto,
            "Última transação TEF não foi efetuada. Favor reter o Cupom.\r\n"
            "Última Transação TEF Cancelada\nRede: REDECARD\nNSU: " + nsu + "\nValor: 10,5");
  ASSERT_EQ(trabalhos_.size(), 1u);
  EXPECT_NE(trabalhos_[0].texto.find("CANCELAMENTO"), std::string::npos);
  EXPECT_FALSE(fs::exists(pasta_ + "resp/IntPos_canc.001"));
  EXPECT_EQ(simulador_->Recebidos("CNF").size(), 2u);  // the sale, then its cancellation

  RegrasSimulador recusa;
  recusa.cncAprovado = false;
  Regras(recusa);
  try {
    // A refused cancellation reaches the caller as an exception with this fixed text, not as a
    // returned text.
    tef->EnviarCNC("REDECARD", "1", "", "0", Dinheiro{}, false);
    ADD_FAILURE();
  } catch (const EZandrino& erro) {
    EXPECT_STREQ(erro.what(), "Não foi possível efetuar o cancelamento!");
  }
  // The undo of a transaction not confirmed gives the same closing text.
  EXPECT_EQ(tef->EnviarNCN("REDECARD", "", "", "0", Dinheiro{}, false),
            "Última Transação TEF Cancelada\nRede: REDECARD\n");
  // The one NCN is the explicit undo above; the refused cancellation sent none.
  EXPECT_EQ(simulador_->Recebidos("NCN").size(), 1u);
}

// TEF Dial prints the manager's cancellation receipt on the fiscal printer as
// a gerencial report; the printer may never have been connected by a coupon.
TEST_F(ControllerTEFTeste, CancelamentoTefDialNaImpressoraFiscal) {
  struct Caso {
    const char* nome;
    bool conectada, recusarGerencial;
    bool cancelado, reconectou;
  };
  // In the second case the printer answers nothing until Reconectar, so the controller has to
  // connect it before opening the report. In the third it is connected but busy with a coupon, and
  // reconnecting would disturb that coupon.
  const Caso casos[] = {
      {"connected", true, false, true, false},
      {"never connected: connected on demand", false, false, true, true},
      {"a coupon open elsewhere is left alone", true, true, false, false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    EcfDeTeste ecf;
    ecf.conectada = caso.conectada;
    ecf.recusarGerencial = caso.recusarGerencial;
    ecf.estado = caso.recusarGerencial ? "Venda" : "Livre";
    auto tef = Novo("TEFDIAL", &ecf);
    auto cartao = (tef->SolicitaVendaTEF("0", "03", R("12"), 1, TTipoCartao::tcCartaoCredito, 1, "v"));
    ASSERT_TRUE(cartao);
    const std::string nsu = cartao->FNSU;
    tef->EnviarCNF("0", "v");
    // Counted after the sale is confirmed, so a later difference belongs to the cancellation.
    size_t ncnAntes = simulador_->Recebidos("NCN").size();
    // Holds either the returned text or the error's text, so the cases can be compared in the same
    // way below.
    std::string texto;
    try {
      texto = tef->EnviarCNC("REDECARD", nsu, "", "0", Dinheiro::DeCentavos(1200), false);
    } catch (const EZandrino& erro) {
      texto = erro.what();
    }
    bool reconectou = std::find(ecf.eventos.begin(), ecf.eventos.end(), "reconecta") != ecf.eventos.end();
    EXPECT_EQ(reconectou, caso.reconectou);
    if (caso.cancelado) {
      EXPECT_EQ(texto, "Última Transação TEF Cancelada\nRede: REDECARD\nNSU: " + nsu + "\nValor: 12");
      ASSERT_EQ(ecf.impresso.size(), 2u);  // both copies, in one gerencial report
      // A copy reaches the printer as one call with its whole text, so the two entries are two
      // copies and not two lines.
      EXPECT_NE(ecf.impresso[0].find("CANCELAMENTO DE VENDA"), std::string::npos);
      EXPECT_EQ(ecf.eventos.back(), "fecha");
      EXPECT_EQ(simulador_->Recebidos("NCN").size(), ncnAntes);
    } else {
      EXPECT_EQ(texto, "Não foi possível efetuar o cancelamento!");
      EXPECT_TRUE(ecf.impresso.empty());
      // The manager undoes its cancellation: the sale stays charged and can be cancelled later.
      EXPECT_EQ(simulador_->Recebidos("NCN").size(), ncnAntes + 1);
    }
  }
}

TEST_F(ControllerTEFTeste, AdministrativoPayGoImprimeEVoltaAFinalizada) {
  Ini("QtdeVias", "1");
  Ini("CortaPapel", "S");
  auto tef = Novo();
  // With PayGo the administrative report goes to the text printer as a single job, although
  // CortaPapel is on, and its reply file is then removed.
  tef->SolicitaAdm();

  ASSERT_EQ(trabalhos_.size(), 1u);  // administrative receipts are never cut
  EXPECT_NE(trabalhos_[0].texto.find("RELATORIO ADMINISTRATIVO"), std::string::npos);
  EXPECT_FALSE(fs::exists(pasta_ + "resp/IntPos_adm.001"));

  RegrasSimulador recusa;
  recusa.admAprovado = false;
  Regras(recusa);
  EXPECT_THROW(tef->SolicitaAdm(), EZandrino);

  // The refused operation leaves the controller usable: the manager still answers that it is
  // active.
  EXPECT_TRUE(tef->GPAtivo());

  // With no controller set for the process, the static entry point has nothing to work on and
  // throws.
  TControllerTEF::DefinirProcesso(nullptr);
  EXPECT_THROW(TControllerTEF::ADMTEF(), EZandrino);
}

TEST_F(ControllerTEFTeste, GerenciadorDesconhecidoDeixaOControladorSemGerenciador) {
  EXPECT_EQ(TControllerTEF::RetornaListaTEF(), "Nenhum\r\nTefDial\r\nPayGo");
  // An unknown name does not stop the construction. The controller exists without a manager, and
  // the failure comes at the first sale, before anything is written for the simulator.
  auto tef = Novo("CIELO");
  EXPECT_FALSE(tef->Gerenciador().has_value());
  EXPECT_THROW(tef->SolicitaVendaTEF("1", "03", R("10"), 1, TTipoCartao::tcCartaoCredito, 1, "v"), EZandrino);
  EXPECT_TRUE(simulador_->Recebidos().empty());
}

TEST_F(ControllerTEFTeste, ComprovanteNaFilaCupsComCorteEmDoisTrabalhos) {
  std::unique_ptr<teste::CupsTemporario> cups;
  try {
    // Starting the print server throws when it cannot run; the handler turns that into a failure
    // of this test with a readable reason.
    cups = std::make_unique<teste::CupsTemporario>();
  } catch (const std::exception& erro) {
    FAIL() << teste::ProgramaAusente("cupsd", erro.what());
  }
  cups->AdicionarImpressora("Recibos");
  Ini("Impressora", "Recibos");
  Ini("ViaTef", "Primeira e Segunda Via");
  Ini("CortaPapel", "S");
  Ini("QtdeVias", "1");
  // The printer name comes from the Impressora setting here, so the default printer double is not
  // what receives the jobs.
  auto tef = Novo("PAYGO", nullptr, /*cupsReal=*/true);
  auto cartao = (tef->SolicitaVendaTEF("0", "03", R("12.34"), 1, TTipoCartao::tcCartaoCredito, 1, "v"));
  ASSERT_TRUE(cartao);
  ASSERT_TRUE(tef->ImprimirComprovante("0", "03", cartao->FComprovante, R("12.34"), nullptr, false, false, false, "v"));
  auto trabalhos = cups->Trabalhos("Recibos");
  // The cut means two separate jobs in the queue, customer's copy first, so each document must
  // hold its own copy and the first must not contain the other.
  ASSERT_EQ(trabalhos.size(), 2u);
  std::string cliente = cups->DocumentoTrabalho(trabalhos[0].id);
  std::string loja = cups->DocumentoTrabalho(trabalhos[1].id);
  EXPECT_NE(cliente.find("VIA CLIENTE"), std::string::npos);
  EXPECT_EQ(cliente.find("VIA ESTABELECIMENTO"), std::string::npos);
  EXPECT_NE(loja.find("VIA ESTABELECIMENTO"), std::string::npos);
  // Looks at what the queue put out for the second job, so the amount is checked after passing
  // through CUPS and not just as it was submitted.
  EXPECT_NE(cups->AguardarSaida("Recibos", trabalhos[1].id).find("R$ 12,34"), std::string::npos);
  tef->EnviarCNF("0", "v");
}

// Only the program picks the real parts: a controller with none registered
// refuses to start instead of reaching for the exchange folders itself.
TEST_F(ControllerTEFTeste, SemAdaptadoresRegistradosNenhumComponenteRealEhEscolhido) {
  // Replaces the adapters that SetUp registered; the SetUp of the next test registers them again.
  DefinirAdaptadoresTEF({});
  // A std::logic_error rather than EZandrino: the program was put together wrongly, which is no
  // condition for the operator to handle.
  EXPECT_THROW(Novo("PAYGO"), std::logic_error);
  EXPECT_TRUE(simulador_->Recebidos().empty());
}

}  // namespace
}  // namespace zandrino

