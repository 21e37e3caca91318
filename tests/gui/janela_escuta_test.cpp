// The listen switch, the auto-start and the close sequence.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "fixture_janela.h"
#include "gui/despacho_janela.h"
#include "gui/operador_qt.h"
#include "host/log/destinos_log.h"
#include "host/settings/settings.h"

namespace zandrino::teste {
namespace {

class EscutaTest : public JanelaTest {
 protected:
  void SetUp() override {
    JanelaTest::SetUp();
    porta_ = PortaLivre();
  }
  void EscreverIniComPorta(const std::string& resto) {
    EscreverIni("[Servidor]\nporta=" + std::to_string(porta_) + "\n" + resto);
  }
  std::string Legenda() { return Controle<QAbstractButton>("btnIniciarEscuta")->text().toStdString(); }
  bool Registrado(const std::string& texto) const {
    auto log = EntradasLog();
    return std::any_of(log.begin(), log.end(), [&](const auto& e) { return e.find(texto) != std::string::npos; });
  }
  int porta_ = 0;
};

TEST_F(EscutaTest, TheButtonsCaptionFollowsTheListener) {
  EscreverIniComPorta("");
  AbrirJanela();
  EXPECT_EQ(Legenda(), "Iniciar Escuta");
  ClicarBotao("btnIniciarEscuta");
  EXPECT_TRUE(chave_->Escutando());
  EXPECT_EQ(chave_->PortaAtual(), porta_);
  EXPECT_EQ(Legenda(), "Parar Escuta");
  ClicarBotao("btnIniciarEscuta");
  EXPECT_FALSE(chave_->Escutando());
  EXPECT_EQ(Legenda(), "Iniciar Escuta");
  EXPECT_EQ(prensas_, 2);
}

// A press that has to wait (a sale holds the checkout, and that sale may
// itself wait for a box on the window's thread) never stops the window.
TEST_F(EscutaTest, APressThatWaitsForTheCheckoutLeavesTheWindowResponsive) {
  EscreverIniComPorta("");
  AbrirJanela();
  std::promise<void> checkoutLivre;
  auto livre = checkoutLivre.get_future().share();
  aoPreparar_ = [livre] { livre.wait(); };
  std::atomic<bool> janelaRespondeu{false};
  // Frees the checkout once the window has answered, or after a while so a
  // blocked window still ends the test (as a failure).
  std::thread venda([&] {
    for (int i = 0; i < 250 && !janelaRespondeu; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    checkoutLivre.set_value();
  });
  Controle<QAbstractButton>("btnIniciarEscuta")->click();
  bool respondeuDuranteAPrensa = false;
  QTimer::singleShot(0, janela_.get(), [&] {
    respondeuDuranteAPrensa = janela_->Ocupada();
    janelaRespondeu = true;
  });
  EXPECT_TRUE(Aguardar([&] { return janelaRespondeu.load(); }));
  EXPECT_TRUE(respondeuDuranteAPrensa);
  EXPECT_FALSE(Controle<QAbstractButton>("btnIniciarEscuta")->isEnabled());
  venda.join();
  ASSERT_TRUE(Aguardar([&] { return !janela_->Ocupada(); }));
  QCoreApplication::processEvents();
  EXPECT_TRUE(chave_->Escutando());
  EXPECT_EQ(Legenda(), "Parar Escuta");
  EXPECT_TRUE(Controle<QAbstractButton>("btnIniciarEscuta")->isEnabled());
}

// The server tab says where the service listens and why the network stayed
// closed; a stop clears it.
TEST_F(EscutaTest, TheServerTabShowsWhereItListensAndARefusedNetwork) {
  struct Caso {
    const char* nome;
    const char* interfaces;
    const char* senha;  // AUTENTICACAO/SENHA; nullptr: the built-in one
    std::vector<std::string> trechos;
  };
  const std::string porta = std::to_string(porta_);
  const Caso casos[] = {
      {"this computer", "", nullptr, {"Escutando em 127.0.0.1:" + porta}},
      {"star with the built-in login", "*", nullptr,
       {"Escutando em 127.0.0.1:" + porta,
        "\nRede não aberta: a senha de acesso ainda é a padrão; troque-a em AUTENTICACAO/SENHA para escutar em "
        "todas as interfaces (*)."}},
      {"star with a login of its own", "*", "outra-senha", {"Escutando em 0.0.0.0:" + porta}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    EscreverIniComPorta(std::string("Interfaces=") + caso.interfaces + "\n");
    // Through the settings writer, which the credentials' cache follows at once.
    if (caso.senha) GravarIni("AUTENTICACAO", "SENHA", caso.senha, CaminhoIni());
    AbrirJanela();
    auto recusas = [&] {
      auto log = EntradasLog();
      return std::count_if(log.begin(), log.end(), [](const auto& e) { return e.find("Rede não aberta") == 0; });
    };
    const auto recusasAntes = recusas();
    ClicarBotao("btnIniciarEscuta");
    ASSERT_TRUE(chave_->Escutando());
    const std::string estado = Controle<QLabel>("lblEstadoRede")->text().toStdString();
    for (const auto& trecho : caso.trechos) EXPECT_NE(estado.find(trecho), std::string::npos) << estado;
    const bool recusada = estado.find("Rede não aberta") != std::string::npos;
    EXPECT_EQ(recusas() - recusasAntes, recusada ? 1 : 0);
    ClicarBotao("btnIniciarEscuta");
    EXPECT_EQ(Controle<QLabel>("lblEstadoRede")->text().toStdString(), "");
  }
}

TEST_F(EscutaTest, AFailedListenIsShownAndAnAbandonedPressChangesNothing) {
  EscreverIniComPorta("");
  int ocupante = ::socket(AF_INET, SOCK_STREAM, 0);
  int sim = 1;
  ::setsockopt(ocupante, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim);
  sockaddr_in endereco{};
  endereco.sin_family = AF_INET;
  endereco.sin_port = htons(porta_);
  endereco.sin_addr.s_addr = htonl(INADDR_ANY);
  ASSERT_EQ(::bind(ocupante, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco), 0);
  ASSERT_EQ(::listen(ocupante, 1), 0);

  AbrirJanela();
  ClicarBotao("btnIniciarEscuta");
  EXPECT_FALSE(chave_->Escutando());
  EXPECT_EQ(Legenda(), "Iniciar Escuta");
  ASSERT_EQ(operador_.Caixas().size(), 1u);
  EXPECT_FALSE(operador_.Caixas()[0].texto.empty());

  ::close(ocupante);
  verificacoesPassam_ = false;
  ClicarBotao("btnIniciarEscuta");
  EXPECT_EQ(Legenda(), "Iniciar Escuta");
  EXPECT_EQ(prensas_, 1);
  verificacoesPassam_ = true;
  ClicarBotao("btnIniciarEscuta");
  EXPECT_EQ(Legenda(), "Parar Escuta");
}

struct CasoInicio {
  const char* nome;
  std::string ecf;
  bool inicia;
};

TEST_F(EscutaTest, AutoStartNeedsAModelAndAPortOtherThanProcurar) {
  for (const auto& caso : std::vector<CasoInicio>{
           {"sem modelo", "", false},
           {"Nenhum com COM1", "[ECF]\nModelo=Nenhum\nPortaCom=COM1\n", true},
           {"Nenhum com Procurar", "[ECF]\nModelo=Nenhum\nPortaCom=Procurar\n", false},
       }) {
    SCOPED_TRACE(caso.nome);
    chave_->Parar();
    EscreverIniComPorta(caso.ecf);
    auto& janela = AbrirJanela();
    auto* temporizador = janela.findChild<QTimer*>("Timer1");
    ASSERT_NE(temporizador, nullptr);
    EXPECT_TRUE(temporizador->isActive());
    EXPECT_TRUE(temporizador->isSingleShot());
    EXPECT_EQ(temporizador->interval(), 500);
    // Let the timer fire on its own.
    ASSERT_TRUE(Aguardar([&] { return !temporizador->isActive() && !janela.Ocupada(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(chave_->Escutando(), caso.inicia);
    EXPECT_EQ(Legenda(), caso.inicia ? "Parar Escuta" : "Iniciar Escuta");
  }
}

TEST_F(EscutaTest, StartedAsAServiceListensAtOnceAndTheAutoStartLeavesItAlone) {
  EscreverIniComPorta("[ECF]\nModelo=Nenhum\nPortaCom=COM1\n");
  auto& janela = AbrirJanela(true);
  EXPECT_TRUE(chave_->Escutando());
  EXPECT_EQ(Legenda(), "Parar Escuta");
  janela.IniciarAutomaticamente();
  EXPECT_TRUE(chave_->Escutando());
  EXPECT_EQ(prensas_, 1);
}

struct CasoFechar {
  const char* nome;
  bool confirma;
  std::vector<std::optional<std::string>> usuarios;
  bool fecha;
  size_t caixasTexto;
};

TEST_F(EscutaTest, CloseAsksInsistsOnAUserAndLogsBothEntries) {
  for (const auto& caso : std::vector<CasoFechar>{
           {"não", false, {}, false, 0},
           {"sim, depois cancela e vazio", true, {std::nullopt, "", "maria"}, true, 3},
       }) {
    SCOPED_TRACE(caso.nome);
    OperadorRoteirizado operador;
    registro_ = std::make_shared<RegistroEventosMemoria>();
    DefinirRegistroEventos(registro_);
    int liberados = 0;
    acoes_.liberarControladores = [&] { ++liberados; };
    EscreverIniComPorta("");
    JanelaPrincipal janela(*chave_, operador, acoes_, false);
    janela.show();
    janela.PressionarEscuta();
    ASSERT_TRUE(Aguardar([&] { return !janela.Ocupada(); }));
    QCoreApplication::processEvents();
    ASSERT_TRUE(chave_->Escutando());

    operador.ResponderPergunta(caso.confirma);
    for (const auto& usuario : caso.usuarios) operador.ResponderTexto(usuario);
    EXPECT_EQ(janela.close(), caso.fecha);
    EXPECT_EQ(janela.Encerrada(), caso.fecha);
    EXPECT_EQ(chave_->Escutando(), !caso.fecha);
    EXPECT_EQ(liberados, caso.fecha ? 1 : 0);

    auto caixas = operador.Caixas();
    ASSERT_GE(caixas.size(), 1u);
    EXPECT_EQ(caixas[0].tipo, "perguntar");
    EXPECT_EQ(caixas[0].titulo, "Atenção");
    EXPECT_EQ(caixas[0].texto,
              "Tem certeza que deseja fechar a aplicação? Com ela fechada não será possível efetuar "
              "vendas com cupom fiscal.");
    size_t textos = std::count_if(caixas.begin(), caixas.end(), [](const auto& c) {
      return c.tipo == "pedir" && c.texto == "Informe seu usuário para continuar:";
    });
    EXPECT_EQ(textos, caso.caixasTexto);
    EXPECT_TRUE(Registrado("Tentativa de fechar zandrino"));
    EXPECT_EQ(Registrado("Zandrino Finalizada pelo usuário: maria"), caso.fecha);
    chave_->Parar();
  }
}

TEST_F(EscutaTest, CloseThroughTheRealBoxes) {
  auto despacho = std::make_shared<DespachoJanela>();
  OperadorQt operador(despacho);
  EscreverIniComPorta("");
  JanelaPrincipal janela(*chave_, operador, acoes_, false);
  janela.show();
  std::string pergunta;
  int textosVazios = 0;
  AoAbrirModal([&](QWidget* caixa) {
    if (auto* rotulo = caixa->findChild<QLabel*>("qt_msgbox_label")) pergunta = rotulo->text().toStdString();
    EXPECT_EQ(caixa->windowTitle(), "Atenção");
    // First an empty user, which asks again; then a name.
    AoAbrirModal([&](QWidget* entrada) {
      ++textosVazios;
      Clicar(entrada, "OK");
      AoAbrirModal([](QWidget* entrada2) {
        static_cast<QInputDialog*>(entrada2)->setTextValue("joao");
        Clicar(entrada2, "OK");
      });
    });
    Clicar(caixa, "btnSim");
  });
  EXPECT_TRUE(janela.close());
  EXPECT_TRUE(janela.Encerrada());
  EXPECT_EQ(textosVazios, 1);
  EXPECT_NE(pergunta.find("Tem certeza que deseja fechar a aplicação?"), std::string::npos);
  EXPECT_TRUE(Registrado("Zandrino Finalizada pelo usuário: joao"));
}

TEST_F(EscutaTest, TheSystemClosesWithoutAskingAndLogsItsAccount) {
  EscreverIniComPorta("");
  auto& janela = AbrirJanela(true);
  ASSERT_TRUE(chave_->Escutando());
  janela.FecharPeloSistema("zandrino-svc");
  EXPECT_TRUE(janela.Encerrada());
  EXPECT_FALSE(chave_->Escutando());
  EXPECT_TRUE(operador_.Caixas().empty());
  EXPECT_TRUE(Registrado("Tentativa de fechar zandrino"));
  EXPECT_TRUE(Registrado("Zandrino Finalizada pelo usuário: zandrino-svc"));
}

}  // namespace
}  // namespace zandrino::teste
