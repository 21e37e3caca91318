#include "platform/tef/componente_tef.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/base/arquivo_atomico.h"
#include "platform/base/erro.h"
#include "simulador_tef.h"

namespace zandrino {
namespace {
namespace fs = std::filesystem;

// Temporary request/answer/state folders, the simulated manager on its own
// thread, and components built on them with short time-outs.
// An exact amount from its text ("25,90").
Dinheiro R(const char* texto) { return LerDinheiro(texto).value(); }

class ComponenteTEFTeste : public ::testing::Test {
 protected:
  void SetUp() override {
    char modelo[] = "/tmp/tef-componente-XXXXXX";
    pasta_ = mkdtemp(modelo);
    for (auto sub : {"req", "resp", "estado"}) fs::create_directories(pasta_ + "/" + sub);
    simulador_ = std::make_unique<SimuladorTEF>(pasta_ + "/req", pasta_ + "/resp");
    LigarSimulador();
  }
  void TearDown() override {
    DesligarSimulador();
    fs::remove_all(pasta_);
  }
  void LigarSimulador() {
    parar_ = false;
    linha_ = std::thread([this] { simulador_->Rodar(parar_, 2); });
  }
  void DesligarSimulador() {
    parar_ = true;
    if (linha_.joinable()) linha_.join();
  }

  ConfiguracaoTEF Configuracao() {
    ConfiguracaoTEF c;
    c.gerenciador = GerenciadorTEF::PayGo;
    c.pastaRequisicao = pasta_ + "/req";
    c.pastaResposta = pasta_ + "/resp";
    c.pastaEstado = pasta_ + "/estado";
    c.arquivoLog = pasta_ + "/tef.log";
    c.tempoStsMs = 400;
    c.tempoRespostaMs = 600;
    c.esperaMs = 2;
    c.automacao = {"VENTORO", "1.0", "", "QUELMAR SISTEMAS", 0};
    c.vendaConcluida = vendaConcluida_;
    return c;
  }

  // A started component whose messages are recorded; questions get `resposta`.
  std::unique_ptr<ComponenteTEFArquivos> Novo(bool respostaPerguntas = true) {
    auto componente = std::make_unique<ComponenteTEFArquivos>(Configuracao());
    EventosTEF eventos;
    eventos.exibirMensagem = [this, respostaPerguntas](MensagemTEF tipo, const std::string& texto) {
      mensagens_.push_back({tipo, texto});
      return respostaPerguntas;
    };
    eventos.imprimirVia = [this](TipoRelatorioTEF, const std::vector<std::string>& linhas,
                                 const RespostaGerenciador&) {
      if (falharImpressao_) throw EZandrino("Impressora não responde");
      vias_.push_back(linhas);
    };
    componente->DefinirEventos(eventos);
    componente->Inicializar();
    return componente;
  }

  void Regras(RegrasSimulador regras) { simulador_->DefinirRegras(std::move(regras)); }

  std::function<bool(const std::string&)> vendaConcluida_;
  std::vector<std::string> NsusRecebidos(const std::string& operacao) {
    std::vector<std::string> nsus;
    for (auto& recebido : simulador_->Recebidos(operacao)) nsus.push_back(recebido.arquivo.Valor("012-000"));
    return nsus;
  }

  nlohmann::json Estado() {
    return nlohmann::json::parse(LerArquivo(pasta_ + "/estado/pendentes_tef.json"));
  }

  std::string pasta_;
  std::unique_ptr<SimuladorTEF> simulador_;
  std::atomic<bool> parar_{false};
  std::thread linha_;
  std::vector<std::pair<MensagemTEF, std::string>> mensagens_;
  std::vector<std::vector<std::string>> vias_;
  bool falharImpressao_ = false;
};

TEST_F(ComponenteTEFTeste, VendaAprovadaFicaPendenteAteConfirmar) {
  auto tef = Novo();
  ASSERT_TRUE(tef->CRT(R("25.90"), "03", "000123", 0));

  auto pedidos = simulador_->Recebidos("CRT");
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].arquivo.Valor("003-000"), "2590");
  EXPECT_EQ(pedidos[0].arquivo.Valor("002-000"), "000123");
  EXPECT_EQ(pedidos[0].arquivo.Valor("716-000"), "QUELMAR SISTEMAS");

  auto pendentes = tef->Pendentes();
  ASSERT_EQ(pendentes.size(), 1u);
  EXPECT_EQ(pendentes[0].Rede(), "REDECARD");
  EXPECT_FALSE(pendentes[0].NSU().empty());
  EXPECT_GT(pendentes[0].QtdeLinhasPrimeiraVia(), 0);
  EXPECT_EQ(Estado()["transacoes"].size(), 1u);
  // The exchange files are gone once the answer was read.
  EXPECT_FALSE(fs::exists(pasta_ + "/resp/intpos.001"));
  EXPECT_FALSE(fs::exists(pasta_ + "/resp/intpos.sts"));

  tef->ConfirmarPendentes();
  auto confirmacoes = simulador_->Recebidos("CNF");
  ASSERT_EQ(confirmacoes.size(), 1u);
  EXPECT_EQ(confirmacoes[0].arquivo.Valor("012-000"), pendentes[0].NSU());
  EXPECT_EQ(confirmacoes[0].arquivo.Valor("027-000"), pendentes[0].Finalizacao());
  EXPECT_TRUE(tef->Pendentes().empty());
  EXPECT_TRUE(Estado()["transacoes"].empty());
}

TEST_F(ComponenteTEFTeste, ValorQueNaoCabeNoCampoNaoChegaAoGerenciador) {
  auto tef = Novo();
  // Zero (for a sale), past the field's 12 digits, negative.
  for (int64_t centavos : {int64_t{0}, kMaximoCentavosTEF + 1, int64_t{-500}}) {
    SCOPED_TRACE(centavos);
    EXPECT_THROW(tef->CRT(Dinheiro::DeCentavos(centavos), "03", "", 0), EZandrino);
    EXPECT_THROW(tef->CNC("REDECARD", "1", std::chrono::system_clock::now(),
                          Dinheiro::DeCentavos(centavos > 0 ? centavos : -1)),
                 EZandrino);
  }
  EXPECT_TRUE(simulador_->Recebidos("CRT").empty());
  EXPECT_TRUE(simulador_->Recebidos("CNC").empty());
  EXPECT_TRUE(tef->Pendentes().empty());
  // Nothing is left in flight either: the next sale goes through.
  ASSERT_TRUE(tef->CRT(R("12.34"), "03", "", 0));
  EXPECT_EQ(simulador_->Recebidos("CRT").at(0).arquivo.Valor("003-000"), "1234");
}

TEST_F(ComponenteTEFTeste, DoisCartoesCanceladosJuntos) {
  auto tef = Novo();
  ASSERT_TRUE(tef->CRT(R("10"), "03", "", 0));
  ASSERT_TRUE(tef->CRT(R("20"), "04", "", 0));
  auto pendentes = tef->Pendentes();
  ASSERT_EQ(pendentes.size(), 2u);
  tef->CancelarPendentes();
  EXPECT_EQ(NsusRecebidos("NCN"), (std::vector<std::string>{pendentes[0].NSU(), pendentes[1].NSU()}));
  EXPECT_TRUE(simulador_->Recebidos("CNF").empty());
  EXPECT_TRUE(tef->Pendentes().empty());
}

// Two sales with cards pending at once (a coupon and a manual card sale):
// settling one never touches the other's card.
TEST_F(ComponenteTEFTeste, CadaVendaConfirmaOuDesfazSoOsSeusCartoes) {
  auto tef = Novo();
  ASSERT_TRUE(tef->CRT(R("10"), "03", "", 0, "cupom/7/1"));
  ASSERT_TRUE(tef->CRT(R("20"), "03", "", 0, "tef/7/2"));
  const std::string cupom = tef->Pendentes("cupom/7/1").at(0).NSU();
  const std::string manual = tef->Pendentes("tef/7/2").at(0).NSU();
  EXPECT_TRUE(tef->Pendentes().empty());
  tef->CancelarPendentes("tef/7/2");
  EXPECT_EQ(NsusRecebidos("NCN"), std::vector<std::string>{manual});
  ASSERT_EQ(tef->Pendentes("cupom/7/1").size(), 1u);
  tef->ConfirmarPendentes("cupom/7/1");
  EXPECT_EQ(NsusRecebidos("CNF"), std::vector<std::string>{cupom});
  EXPECT_EQ(NsusRecebidos("NCN"), std::vector<std::string>{manual});
}

// A run killed after a sale reached its confirmation: its owner says so at
// start and the card is confirmed; a card of an unfinished sale is undone.
TEST_F(ComponenteTEFTeste, InterrompidaConfirmaOCartaoDaVendaConcluidaEDesfazOsOutros) {
  std::string concluida, aberta;
  {
    auto tef = Novo();
    ASSERT_TRUE(tef->CRT(R("10"), "03", "", 0, "cupom/7/1"));
    ASSERT_TRUE(tef->CRT(R("20"), "03", "", 0, "cupom/7/2"));
    concluida = tef->Pendentes("cupom/7/1").at(0).NSU();
    aberta = tef->Pendentes("cupom/7/2").at(0).NSU();
  }
  std::vector<std::string> perguntadas;
  vendaConcluida_ = [&](const std::string& venda) {
    perguntadas.push_back(venda);
    return venda == "cupom/7/1";
  };
  auto tef = Novo();
  EXPECT_EQ(perguntadas, (std::vector<std::string>{"cupom/7/1", "cupom/7/2"}));
  EXPECT_EQ(NsusRecebidos("CNF"), std::vector<std::string>{concluida});
  EXPECT_EQ(NsusRecebidos("NCN"), std::vector<std::string>{aberta});
}

TEST_F(ComponenteTEFTeste, CartaoRecusadoMostraAMensagemDoGerenciador) {
  RegrasSimulador regras;
  regras.regras.push_back({"CRT", 13.13, {}, {}, "recusar", "SALDO INSUFICIENTE", 0, 0});
  Regras(regras);
  auto tef = Novo();
  EXPECT_FALSE(tef->CRT(R("13.13"), "03", "", 0));
  EXPECT_TRUE(tef->Pendentes().empty());
  ASSERT_FALSE(mensagens_.empty());
  EXPECT_EQ(mensagens_.back(), std::make_pair(MensagemTEF::OK, std::string("SALDO INSUFICIENTE")));
  EXPECT_EQ(tef->RespostaAtual().MensagemOperador(), "SALDO INSUFICIENTE");
}

TEST_F(ComponenteTEFTeste, SegundoCartaoRecusadoPerguntaSeContinua) {
  RegrasSimulador regras;
  regras.aprovarAte = 50;
  Regras(regras);
  for (bool continuar : {true, false}) {
    SCOPED_TRACE(continuar ? "operador continua" : "operador desiste");
    mensagens_.clear();
    auto tef = Novo(continuar);
    ASSERT_TRUE(tef->CRT(R("30"), "03", "", 0));
    EXPECT_FALSE(tef->CRT(R("80"), "03", "", 0));
    ASSERT_FALSE(mensagens_.empty());
    EXPECT_EQ(mensagens_.back().first, MensagemTEF::PerguntaSimNao);
    EXPECT_EQ(mensagens_.back().second.rfind("Gostaria de continuar a transação com outra(s) forma(s) de pagamento", 0), 0u);
    // Stopping undoes the cards already approved; continuing keeps them.
    EXPECT_EQ(tef->Pendentes().size(), continuar ? 1u : 0u);
    tef->CancelarPendentes();
  }
}

TEST_F(ComponenteTEFTeste, NoMaximoCincoCartoes) {
  auto tef = Novo();
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(tef->CRT(Dinheiro::DeCentavos((1 + i) * 100), "03", "", 0));
  EXPECT_THROW(tef->CRT(R("9"), "03", "", 0), EZandrino);
  EXPECT_EQ(simulador_->Recebidos("CRT").size(), 5u);
  EXPECT_EQ(tef->Pendentes().size(), 5u);
}

TEST_F(ComponenteTEFTeste, GerenciadorQueNaoRespondeDaErroClaroESemPendencias) {
  struct Caso {
    const char* nome;
    bool silencioso;
    const char* trecho;
  };
  for (auto caso : {Caso{"inativo", true, "não está ativo"}, Caso{"sem resposta", false, "não respondeu"}}) {
    SCOPED_TRACE(caso.nome);
    RegrasSimulador regras;
    regras.silencioso = caso.silencioso;
    regras.semResposta = !caso.silencioso;
    Regras(regras);
    auto tef = Novo();
    try {
      tef->CRT(R("10"), "03", "", 0);
      ADD_FAILURE() << "sem erro";
    } catch (const EZandrino& erro) {
      EXPECT_NE(std::string(erro.what()).find(caso.trecho), std::string::npos) << erro.what();
    }
    EXPECT_TRUE(tef->Pendentes().empty());
    EXPECT_FALSE(fs::exists(pasta_ + "/req/intpos.001"));
  }
  RegrasSimulador inativo;
  inativo.silencioso = true;
  Regras(inativo);
  EXPECT_FALSE(Novo()->ATV());
  Regras({});
  EXPECT_TRUE(Novo()->ATV());
}

TEST_F(ComponenteTEFTeste, RespostaQueChegaTardeEDesfeitaNaOperacaoSeguinte) {
  RegrasSimulador regras;
  regras.atrasoRespostaMs = 900;  // beyond the component's 600 ms
  Regras(regras);
  auto tef = Novo();
  EXPECT_THROW(tef->CRT(R("10"), "03", "", 0), EZandrino);
  EXPECT_TRUE(tef->Pendentes().empty());
  // Let the late, approved answer arrive, then use the manager again.
  for (int i = 0; i < 200 && !fs::exists(pasta_ + "/resp/intpos.001"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  Regras({});
  EXPECT_TRUE(tef->ATV());
  ASSERT_EQ(simulador_->Recebidos("NCN").size(), 1u);
  EXPECT_FALSE(simulador_->Recebidos("NCN")[0].arquivo.Valor("012-000").empty());
  EXPECT_TRUE(tef->Pendentes().empty());
}

// The run stopped while the manager held the card; the approval arrives only
// after the next start has already settled what it found.
TEST_F(ComponenteTEFTeste, RespostaQueChegaDepoisDoReinicioEDesfeita) {
  RegrasSimulador regras;
  regras.atrasoRespostaMs = 900;
  Regras(regras);
  EXPECT_THROW(Novo()->CRT(R("10"), "03", "", 0, "cupom/7/1"), EZandrino);
  auto tef = Novo();  // the restart: no answer yet
  EXPECT_TRUE(simulador_->Recebidos("NCN").empty());
  for (int i = 0; i < 200 && !fs::exists(pasta_ + "/resp/intpos.001"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  Regras({});
  EXPECT_TRUE(tef->ATV());
  ASSERT_EQ(simulador_->Recebidos("NCN").size(), 1u);
  EXPECT_TRUE(tef->Pendentes().empty());
  EXPECT_TRUE(Estado()["aguardadas"].empty());
}

TEST_F(ComponenteTEFTeste, ExecucaoInterrompidaEntreAprovacaoEConfirmacao) {
  std::string nsu;
  {
    auto tef = Novo();
    ASSERT_TRUE(tef->CRT(R("42"), "03", "", 0));
    nsu = tef->Pendentes().at(0).NSU();
  }  // the run ends here without confirming
  mensagens_.clear();
  auto tef = Novo();
  EXPECT_EQ(NsusRecebidos("NCN"), std::vector<std::string>{nsu});
  EXPECT_TRUE(simulador_->Recebidos("CNF").empty());
  EXPECT_TRUE(tef->Pendentes().empty());
  ASSERT_EQ(mensagens_.size(), 1u);
  EXPECT_NE(mensagens_[0].second.find("NSU: " + nsu), std::string::npos);
  // Resolved once: a third start sends nothing more.
  Novo();
  EXPECT_EQ(simulador_->Recebidos("NCN").size(), 1u);
}

TEST_F(ComponenteTEFTeste, ConfirmacaoNaoEntregueEReenviadaNoInicioSeguinte) {
  std::string nsu;
  {
    auto tef = Novo();
    ASSERT_TRUE(tef->CRT(R("42"), "03", "", 0));
    nsu = tef->Pendentes().at(0).NSU();
    RegrasSimulador inativo;
    inativo.silencioso = true;
    Regras(inativo);
    tef->ConfirmarPendentes();  // the manager is down: decided, not delivered
    EXPECT_TRUE(tef->Pendentes().empty());
  }
  // The silent manager still saw (and ignored) the first CNF.
  size_t antes = simulador_->Recebidos("CNF").size();
  Regras({});
  auto tef = Novo();
  auto cnfs = NsusRecebidos("CNF");
  ASSERT_EQ(cnfs.size(), antes + 1);
  EXPECT_EQ(cnfs.back(), nsu);
  EXPECT_TRUE(simulador_->Recebidos("NCN").empty());
  EXPECT_TRUE(Estado()["transacoes"].empty());
}

TEST_F(ComponenteTEFTeste, ListaDePendenciasIlegivelEGuardadaEOComponenteSegue) {
  GravarArquivoAtomico(pasta_ + "/estado/pendentes_tef.json", "{ isto não é json");
  auto tef = Novo();
  EXPECT_TRUE(fs::exists(pasta_ + "/estado/pendentes_tef.json.corrompido"));
  EXPECT_TRUE(tef->CRT(R("5"), "03", "", 0));
}

TEST_F(ComponenteTEFTeste, AdministrativoImprimeAsDuasViasEConfirma) {
  auto tef = Novo();
  ASSERT_TRUE(tef->ADM());
  ASSERT_EQ(vias_.size(), 2u);
  EXPECT_NE(vias_[0].back().find("VIA CLIENTE"), std::string::npos);
  EXPECT_NE(vias_[1].back().find("VIA ESTABELECIMENTO"), std::string::npos);
  EXPECT_EQ(simulador_->Recebidos("CNF").size(), 1u);
  EXPECT_EQ(tef->RespostaAtual().Cabecalho(), "ADM");

  // A receipt that could not be printed is not confirmed.
  falharImpressao_ = true;
  EXPECT_FALSE(tef->ADM());
  EXPECT_EQ(simulador_->Recebidos("NCN").size(), 1u);
}

// A sale approved and confirmed, as a cancellation finds it.
RespostaGerenciador VendaConfirmada(ComponenteTEFArquivos& tef, Dinheiro valor) {
  EXPECT_TRUE(tef.CRT(valor, "03", "", 0));
  auto venda = tef.Pendentes().at(0);
  tef.ConfirmarPendentes();
  return venda;
}

TEST_F(ComponenteTEFTeste, CancelamentoLevaRedeNsuDataEValorDaVenda) {
  auto tef = Novo();
  auto venda = VendaConfirmada(*tef, R("99.9"));
  auto quando = std::chrono::system_clock::now();
  ASSERT_TRUE(tef->CNC(venda.Rede(), venda.NSU(), quando, R("99.9")));
  auto pedido = simulador_->Recebidos("CNC").at(0).arquivo;
  EXPECT_EQ(pedido.Valor("010-000"), "REDECARD");
  EXPECT_EQ(pedido.Valor("012-000"), venda.NSU());
  EXPECT_EQ(pedido.Valor("003-000"), "9990");
  EXPECT_EQ(pedido.Valor("022-000").size(), 8u);
  EXPECT_EQ(pedido.Valor("023-000").size(), 6u);
  // The manager answers with a transaction of its own, naming the sale in 025-000;
  // that is what gets confirmed once its receipt is printed.
  auto cancelamento = tef->RespostaAtual();
  EXPECT_EQ(cancelamento.arquivo.Valor("025-000"), venda.NSU());
  EXPECT_NE(cancelamento.NSU(), venda.NSU());
  ASSERT_EQ(vias_.size(), 2u);
  EXPECT_EQ(NsusRecebidos("CNF"), (std::vector<std::string>{venda.NSU(), cancelamento.NSU()}));
}

TEST_F(ComponenteTEFTeste, CancelamentoRecusadoPeloGerenciador) {
  auto tef = Novo();
  auto quando = std::chrono::system_clock::now();
  auto cancelada = VendaConfirmada(*tef, R("10"));
  ASSERT_TRUE(tef->CNC(cancelada.Rede(), cancelada.NSU(), quando, R("10")));
  auto outra = VendaConfirmada(*tef, R("20"));
  ASSERT_TRUE(tef->CRT(R("30"), "03", "", 0));
  auto desfeita = tef->Pendentes().at(0);
  tef->CancelarPendentes();

  const struct {
    const char* nome;
    std::string rede, nsu;
    std::chrono::system_clock::time_point quando;
    Dinheiro valor;
    const char* mensagem;
  } casos[] = {
      {"unknown NSU", "REDECARD", "1", quando, R("20"), "TRANSACAO NAO ENCONTRADA"},
      {"other network", "CIELO", outra.NSU(), quando, R("20"), "TRANSACAO NAO ENCONTRADA"},
      {"another day", "REDECARD", outra.NSU(), quando - std::chrono::hours(48), R("20"), "TRANSACAO NAO ENCONTRADA"},
      {"other value", "REDECARD", outra.NSU(), quando, R("21"), "VALOR NAO CONFERE"},
      {"cancelled already", "REDECARD", cancelada.NSU(), quando, R("10"), "TRANSACAO JA CANCELADA"},
      {"sale undone, never charged", "REDECARD", desfeita.NSU(), quando, R("30"), "TRANSACAO NAO ENCONTRADA"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    vias_.clear();
    EXPECT_FALSE(tef->CNC(caso.rede, caso.nsu, caso.quando, caso.valor));
    ASSERT_FALSE(mensagens_.empty());
    EXPECT_EQ(mensagens_.back(), std::make_pair(MensagemTEF::OK, std::string(caso.mensagem)));
    EXPECT_TRUE(vias_.empty());
  }

  RegrasSimulador recusa;
  recusa.cncAprovado = false;
  Regras(recusa);
  EXPECT_FALSE(tef->CNC("REDECARD", outra.NSU(), quando, R("20")));
}

// A cancellation whose receipt could not be printed is undone (NCN of the
// cancellation itself), so the sale is still there to be cancelled again.
TEST_F(ComponenteTEFTeste, CancelamentoSemComprovanteEDesfeitoEPodeSerRepetido) {
  auto tef = Novo();
  auto venda = VendaConfirmada(*tef, R("15"));
  auto quando = std::chrono::system_clock::now();
  falharImpressao_ = true;
  EXPECT_FALSE(tef->CNC(venda.Rede(), venda.NSU(), quando, R("15")));
  auto desfeito = tef->RespostaAtual().NSU();
  EXPECT_EQ(NsusRecebidos("NCN"), std::vector<std::string>{desfeito});

  falharImpressao_ = false;
  ASSERT_TRUE(tef->CNC(venda.Rede(), venda.NSU(), quando, R("15")));
  EXPECT_EQ(NsusRecebidos("CNF").back(), tef->RespostaAtual().NSU());
}

TEST(GerenciadorTEF, NomesDoComponente) {
  EXPECT_EQ(GerenciadorPorNome("GPTEFDIAL"), GerenciadorTEF::TefDial);
  EXPECT_EQ(GerenciadorPorNome("GPPAYGO"), GerenciadorTEF::PayGo);
  EXPECT_EQ(GerenciadorPorNome("GPNENHUM"), GerenciadorTEF::Nenhum);
  EXPECT_FALSE(GerenciadorPorNome("GPPayGo").has_value());
  EXPECT_FALSE(GerenciadorPorNome("GPCIELO").has_value());
}

}  // namespace
}  // namespace zandrino
