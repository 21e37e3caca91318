// Operator boxes asked from request threads, and the TEF message windows.
#include <httplib.h>

#include <QAbstractButton>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <atomic>
#include <chrono>
#include <thread>

#include "fixture_janela.h"
#include "gui/aviso_tef_qt.h"
#include "gui/despacho_janela.h"
#include "gui/operador_qt.h"
#include "host/http/credenciais_servico.h"
#include "host/http/resposta.h"
#include "host/http/tabela_rotas.h"

namespace zandrino::teste {
namespace {

std::string TextoDaCaixa(QWidget* caixa) {
  if (auto* rotulo = caixa->findChild<QLabel*>("qt_msgbox_label")) return rotulo->text().toStdString();
  return {};
}

class OperadorTest : public JanelaTest {
 protected:
  void SetUp() override {
    JanelaTest::SetUp();
    despacho_ = std::make_shared<DespachoJanela>();
    operadorQt_ = std::make_shared<OperadorQt>(despacho_);
  }
  void TearDown() override {
    DefinirOperador(std::make_shared<OperadorSemJanela>());
    despacho_->Encerrar();
    JanelaTest::TearDown();
  }
  std::shared_ptr<DespachoJanela> despacho_;
  std::shared_ptr<OperadorQt> operadorQt_;
};

struct CasoPergunta {
  const char* botao;
  const char* resposta;
};

TEST_F(OperadorTest, AQuestionFromARequestIsAnsweredOnTheWindow) {
  DefinirOperador(operadorQt_);
  int porta = PortaLivre();
  EscreverIni("[Servidor]\nporta=" + std::to_string(porta) + "\n");
  EtapasEscuta etapas;
  etapas.registrarRotas = [](TabelaRotas& rotas) {
    rotas.Registrar("GET", "teste", "pergunta", [](Requisicao&, Resposta& resposta) {
      bool sim = Operador().Perguntar("Zandrino", "Continuar a venda?", false);
      resposta.Enviar(sim ? "sim" : "nao");
    });
  };
  ChaveEscuta chave(std::move(etapas));
  chave.Pressionar();
  ASSERT_TRUE(chave.Escutando());
  const auto credenciais = LerCredenciaisServico();

  for (const auto& caso : std::vector<CasoPergunta>{{"btnSim", "sim"}, {"btnNao", "nao"}}) {
    SCOPED_TRACE(caso.botao);
    std::string vista;
    AoAbrirModal([&](QWidget* caixa) {
      vista = TextoDaCaixa(caixa);
      Clicar(caixa, caso.botao);
    });
    std::atomic<bool> pronto{false};
    std::string corpo;
    int status = 0;
    std::thread requisicao([&] {
      httplib::Client cliente("127.0.0.1", porta);
      cliente.set_basic_auth(credenciais.usuario, credenciais.senha);
      cliente.set_read_timeout(30, 0);
      if (auto resposta = cliente.Get("/teste/pergunta")) {
        status = resposta->status;
        corpo = resposta->body;
      }
      pronto = true;
    });
    EXPECT_TRUE(Aguardar([&] { return pronto.load(); }, 30000));
    requisicao.join();
    EXPECT_EQ(vista, "Continuar a venda?");
    EXPECT_EQ(status, 200);
    EXPECT_EQ(corpo, caso.resposta);
  }
  chave.Parar();
}

TEST_F(OperadorTest, ClosingWhileARequestWaitsForABoxStopsTheServer) {
  DefinirOperador(operadorQt_);
  int porta = PortaLivre();
  EscreverIni("[Servidor]\nporta=" + std::to_string(porta) + "\n");
  EtapasEscuta etapas;
  etapas.registrarRotas = [](TabelaRotas& rotas) {
    rotas.Registrar("GET", "teste", "pergunta", [](Requisicao&, Resposta& resposta) {
      resposta.Enviar(Operador().Perguntar("Zandrino", "Cancelar a venda?", true) ? "sim" : "nao");
    });
  };
  ChaveEscuta chave(std::move(etapas));
  JanelaPrincipal janela(chave, *operadorQt_, acoes_, true);
  janela.AoEncerrar([this] { despacho_->Encerrar(); });
  // The press runs on the window's worker.
  ASSERT_TRUE(Aguardar([&] { return !janela.Ocupada(); }));
  ASSERT_TRUE(chave.Escutando());
  const auto credenciais = LerCredenciaisServico();

  bool paradoComCaixaAberta = false;
  AoAbrirModal([&](QWidget* caixa) {
    janela.FecharPeloSistema("sistema");
    paradoComCaixaAberta = !chave.Escutando() && caixa->isVisible();
    Clicar(caixa, "btnSim");
  });
  std::atomic<bool> pronto{false};
  std::string corpo;
  std::thread requisicao([&] {
    httplib::Client cliente("127.0.0.1", porta);
    cliente.set_basic_auth(credenciais.usuario, credenciais.senha);
    if (auto resposta = cliente.Get("/teste/pergunta")) corpo = resposta->body;
    pronto = true;
  });
  EXPECT_TRUE(Aguardar([&] { return pronto.load(); }, 30000));
  requisicao.join();
  EXPECT_TRUE(paradoComCaixaAberta);
  // The request got the headless answer, not the box's.
  EXPECT_EQ(corpo, "nao");
}

TEST_F(OperadorTest, InputAndInformationBoxesFromAnotherThread) {
  struct Caso {
    const char* nome;
    std::function<void(QWidget*)> responder;
    std::optional<std::string> esperado;
  };
  for (const auto& caso : std::vector<Caso>{
           {"digitado",
            [](QWidget* caixa) {
              static_cast<QInputDialog*>(caixa)->setTextValue("1234");
              Clicar(caixa, "OK");
            },
            "1234"},
           {"cancelado", [](QWidget* caixa) { Clicar(caixa, "Cancelar"); }, std::nullopt},
       }) {
    SCOPED_TRACE(caso.nome);
    std::string rotulo;
    AoAbrirModal([&](QWidget* caixa) {
      rotulo = static_cast<QInputDialog*>(caixa)->labelText().toStdString();
      caso.responder(caixa);
    });
    std::optional<std::string> resposta = "não respondido";
    std::atomic<bool> pronto{false};
    std::thread pedido([&] {
      resposta = operadorQt_->PedirTexto("Senha", "Informe a senha do supervisor:", "");
      pronto = true;
    });
    EXPECT_TRUE(Aguardar([&] { return pronto.load(); }));
    pedido.join();
    EXPECT_EQ(rotulo, "Informe a senha do supervisor:");
    EXPECT_EQ(resposta, caso.esperado);
  }

  std::string vista;
  AoAbrirModal([&](QWidget* caixa) {
    vista = TextoDaCaixa(caixa);
    Clicar(caixa, "OK");
  });
  std::atomic<bool> pronto{false};
  std::thread aviso([&] {
    operadorQt_->Informar("TEF", "Retire o cartão");
    pronto = true;
  });
  EXPECT_TRUE(Aguardar([&] { return pronto.load(); }));
  aviso.join();
  EXPECT_EQ(vista, "Retire o cartão");
}

TEST_F(OperadorTest, ClosingTheWindowReleasesAWaitingRequest) {
  std::atomic<bool> pronto{false};
  bool resposta = true;
  bool liberadaComCaixaAberta = false;
  AoAbrirModal([&](QWidget* caixa) {
    // The window goes away while the question is still on screen.
    despacho_->Encerrar();
    for (int i = 0; i < 500 && !pronto; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    liberadaComCaixaAberta = pronto && caixa->isVisible();
    // Later boxes are not shown: the information goes to the error log.
    std::thread depois([&] { operadorQt_->Informar("Zandrino", "Troco: R$ 5,00"); });
    depois.join();
    Clicar(caixa, "btnNao");
  });
  std::thread pedido([&] {
    resposta = operadorQt_->Perguntar("Zandrino", "Imprimir a segunda via?", true);
    pronto = true;
  });
  EXPECT_TRUE(Aguardar([&] { return pronto && QApplication::activeModalWidget() == nullptr; }));
  pedido.join();
  EXPECT_TRUE(liberadaComCaixaAberta);
  // The headless answer, not the box's default.
  EXPECT_FALSE(resposta);
  auto log = EntradasLog();
  EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                          [](const auto& e) { return e.find("Troco: R$ 5,00") != std::string::npos; }));
}

TEST_F(OperadorTest, TheAvisoWindowShowsTheManagersMessage) {
  QWidget principal;
  principal.resize(908, 483);
  principal.show();
  AvisoTEFQt aviso(despacho_, &principal);
  std::atomic<bool> pronto{false};
  std::thread tef([&] {
    aviso.AtualizaMensagem("Insira ou passe o cartão");
    pronto = true;
  });
  EXPECT_TRUE(Aguardar([&] { return pronto.load(); }));
  tef.join();
  auto* janela = aviso.JanelaAviso();
  ASSERT_NE(janela, nullptr);
  EXPECT_TRUE(janela->isVisible());
  EXPECT_EQ(janela->windowTitle(), "Aviso");
  EXPECT_EQ(janela->size(), QSize(TfrmTEFAviso::kLargura, TfrmTEFAviso::kAltura));
  EXPECT_EQ(janela->RetornaMensagem(), "Insira ou passe o cartão");
  EXPECT_EQ(aviso.RetornaMensagem(), "Insira ou passe o cartão");
  EXPECT_EQ(janela->frameGeometry().center(), principal.frameGeometry().center());
  Capturar(janela, "tef_aviso");

  // The same window takes the next text.
  aviso.AtualizaMensagem("Digite a senha");
  EXPECT_EQ(aviso.JanelaAviso(), janela);
  EXPECT_EQ(janela->RetornaMensagem(), "Digite a senha");
}

TEST_F(OperadorTest, TheTimedMessageCountsDownAndClosesItself) {
  std::string legendaInicial;
  AoAbrirModal([&](QWidget* janela) {
    legendaInicial = janela->findChild<QPushButton*>("btnOK")->text().toStdString();
    Capturar(janela, "tef_mensagem");
  });
  std::atomic<bool> pronto{false};
  std::thread tef([&] {
    AvisoTEFQt aviso(despacho_, nullptr);
    aviso.MensagemTemporizada("Transação aprovada", 2000);
    pronto = true;
  });
  EXPECT_TRUE(Aguardar([&] { return pronto.load(); }, 20000));
  tef.join();
  EXPECT_EQ(legendaInicial, "OK (2)");
}

TEST_F(OperadorTest, ATouchStopsTheCountdownAndLongMessagesGrowTheWindow) {
  TfrmTEFMensagem janela(nullptr);
  janela.Mensagem("Aguarde");
  EXPECT_EQ(janela.size(), QSize(TfrmTEFMensagem::kLargura, TfrmTEFMensagem::kAltura));
  janela.TempoEspera(5000);
  janela.show();
  EXPECT_TRUE(janela.Contando());
  EXPECT_EQ(janela.BotaoOK()->text(), "OK (5)");
  QMouseEvent toque(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(janela.findChild<QLabel*>("lblMensagem"), &toque);
  EXPECT_FALSE(janela.Contando());
  EXPECT_EQ(janela.BotaoOK()->text(), "OK");
  janela.hide();

  TfrmTEFMensagem longa(nullptr);
  longa.Mensagem("Cartão\rremovido");
  EXPECT_GT(longa.height(), TfrmTEFMensagem::kAltura);
  EXPECT_EQ(longa.width(), TfrmTEFMensagem::kLargura);
}

}  // namespace
}  // namespace zandrino::teste
