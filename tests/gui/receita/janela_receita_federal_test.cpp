// The card window driven as a request drives it: the request waits on its own
// thread while the test, on the window's thread, navigates, confirms too
// early, solves the captcha in the page and confirms on the card. Runs on
// Xvfb, started here; without it the test fails.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QWebEngineView>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "gui/despacho_janela.h"
#include "gui/janela_receita_federal.h"
#include "gui/navegador_embutido.h"
#include "host/operator/operador.h"
#include "host/operator/operador_roteirizado.h"
#include "peripherals/cnpj/comprovante_cnpj.h"
#include "platform/process/processos.h"
#include "simulador_receita.h"

namespace zandrino {
namespace {

namespace fs = std::filesystem;

ProcessoFilho* xvfb = nullptr;
std::string motivoXvfb;

// Xvfb on the first free display from :91, waited for through its socket.
bool IniciarXvfb() {
  for (int numero = 91; numero < 130; ++numero) {
    const std::string soquete = "/tmp/.X11-unix/X" + std::to_string(numero);
    const std::string trava = "/tmp/.X" + std::to_string(numero) + "-lock";
    if (fs::exists(soquete) || fs::exists(trava)) continue;
    try {
      xvfb = new ProcessoFilho(ProcessoFilho::Iniciar(
          "Xvfb", {":" + std::to_string(numero), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}));
    } catch (const std::exception& erro) {
      motivoXvfb = erro.what();
      return false;
    }
    for (int i = 0; i < 200 && xvfb->Rodando() && !fs::exists(soquete); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (fs::exists(soquete) && xvfb->Rodando()) {
      setenv("DISPLAY", (":" + std::to_string(numero)).c_str(), 1);
      return true;
    }
    delete xvfb;
    xvfb = nullptr;
  }
  if (motivoXvfb.empty()) motivoXvfb = "Xvfb did not come up on any display from :91 to :129";
  return false;
}

// Runs the event loop until `pronto` holds, at most `limiteMs`.
bool Rodar(const std::function<bool()>& pronto, int limiteMs = 60000) {
  const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(limiteMs);
  while (!pronto()) {
    if (std::chrono::steady_clock::now() > limite) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

TFormReceitaFederal* JanelaAberta() {
  for (auto* w : QApplication::topLevelWidgets())
    if (auto* janela = dynamic_cast<TFormReceitaFederal*>(w); janela && janela->isVisible()) return janela;
  return nullptr;
}

class JanelaReceitaTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(xvfb, nullptr) << "Xvfb could not start: " << motivoXvfb;
    operador_ = std::make_shared<OperadorRoteirizado>();
    DefinirOperador(operador_);
    despacho_ = std::make_shared<DespachoJanela>();
  }
  void TearDown() override {
    despacho_->Encerrar();
    DefinirOperador(std::make_shared<OperadorSemJanela>());
  }

  std::string Endereco() const { return receita_.Endereco() + "/Servicos/cnpjreva/Cnpjreva_Solicitacao.asp?cnpj=12345678000190"; }

  sim::SimuladorReceita receita_;
  std::shared_ptr<OperadorRoteirizado> operador_;
  std::shared_ptr<DespachoJanela> despacho_;
};

TEST_F(JanelaReceitaTest, ConfirmTooEarlyThenOnTheCardPage) {
  JanelaReceitaFederalQt janela(despacho_);
  // The request thread, waiting for the window as the route does.
  auto pedido = std::async(std::launch::async, [&] { return janela.ConsultarComprovante(Endereco()); });

  // The test's steps run from a timer, inside the window's own modal loop.
  enum class Passo { Abrir, CedoDemais, Resolver, Confirmar, Fim } passo = Passo::Abrir;
  std::string falha;
  bool carregada = false;
  QTimer roteiro;
  QObject::connect(&roteiro, &QTimer::timeout, [&] {
    TFormReceitaFederal* f = JanelaAberta();
    if (!f) return;
    auto* web = f->Navegador();
    switch (passo) {
      case Passo::Abrir:
        EXPECT_EQ(f->windowTitle().toStdString(), "Consulta CNPJ Receita Federal");
        EXPECT_EQ(f->BotaoConfirmar()->text().toStdString(), "Confirmar");
        EXPECT_TRUE(f->isMaximized());
        QObject::connect(web, &QWebEngineView::loadFinished, [&](bool ok) { carregada = ok; });
        passo = Passo::CedoDemais;
        break;
      case Passo::CedoDemais:
        if (!web->url().toString().contains("Cnpjreva_Solicitacao") || web->title().isEmpty()) return;
        f->BotaoConfirmar()->click();
        passo = Passo::Resolver;
        break;
      case Passo::Resolver:
        EXPECT_TRUE(f->isVisible()) << "the window stays after an early confirmation";
        carregada = false;
        web->page()->runJavaScript(
            QString("document.getElementById('txtTexto_captcha_serpro_gov_br').value='%1';"
                    "document.getElementById('frmConsulta').submit();")
                .arg(sim::SimuladorReceita::kCaptcha));
        passo = Passo::Confirmar;
        break;
      case Passo::Confirmar: {
        if (!carregada || !web->url().toString().contains("Cnpjreva_Comprovante")) return;
        fs::create_directories(PASTA_CAPTURAS);
        if (!f->grab().save(PASTA_CAPTURAS "/receita_federal_comprovante.png")) falha = "screenshot not saved";
        f->BotaoConfirmar()->click();
        passo = Passo::Fim;
        break;
      }
      case Passo::Fim:
        break;
    }
  });
  roteiro.start(200);
  ASSERT_TRUE(Rodar([&] { return pedido.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }))
      << "the window never closed";
  roteiro.stop();
  EXPECT_EQ(falha, "");

  const auto caixas = operador_->Caixas();
  ASSERT_EQ(caixas.size(), 1u);
  EXPECT_EQ(caixas[0].titulo, "Atenção");
  EXPECT_EQ(caixas[0].texto, "Necessário realizar a consulta para prosseguir!");

  const auto pagina = pedido.get();
  ASSERT_TRUE(pagina.has_value());
  const auto cartao = LerComprovanteCNPJ(*pagina);
  EXPECT_EQ(cartao.FNomeEmpresa, "COMERCIO DE CALCADOS EXEMPLO LTDA");
  EXPECT_EQ(cartao.FNomeFantasia, "PASSO CERTO");
  EXPECT_EQ(cartao.FNumeroEndereco, "1250");
  EXPECT_EQ(cartao.FCEP, "80.010-120");
  EXPECT_EQ(cartao.FUF, "PR");
  EXPECT_EQ(cartao.FSituacaoCadastral, "ATIVA");
  EXPECT_EQ(cartao.FCNAE, "47.82-2-01 - Comércio varejista de calçados");
  EXPECT_TRUE(fs::exists(PASTA_CAPTURAS "/receita_federal_comprovante.png"));
}

TEST_F(JanelaReceitaTest, ClosedWithoutConfirmingOrLeftOpenGivesNoCard) {
  JanelaReceitaFederalQt janela(despacho_);
  auto fechada = std::async(std::launch::async, [&] { return janela.ConsultarComprovante(Endereco()); });
  QTimer fechar;
  QObject::connect(&fechar, &QTimer::timeout, [&] {
    if (auto* f = JanelaAberta()) f->close();
  });
  fechar.start(300);
  ASSERT_TRUE(Rodar([&] { return fechada.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  fechar.stop();
  EXPECT_FALSE(fechada.get().has_value());

  // Nobody at the screen: the window gives up after its limit.
  JanelaReceitaFederalQt curta(despacho_, 1500);
  auto esquecida = std::async(std::launch::async, [&] { return curta.ConsultarComprovante(Endereco()); });
  ASSERT_TRUE(Rodar([&] { return esquecida.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  EXPECT_FALSE(esquecida.get().has_value());
  EXPECT_TRUE(operador_->Caixas().empty());
}

}  // namespace
}  // namespace zandrino

// Chromium inside Qt WebEngine frees some of its objects through a pointer of
// another size (AddressSanitizer's new-delete-type-mismatch, all frames in
// libQt6WebEngineCore). That one check is off, for this program only, so the
// sanitized build still runs the window; every other check stays on.
extern "C" __attribute__((used)) const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (!zandrino::IniciarXvfb()) std::fprintf(stderr, "Xvfb: %s\n", zandrino::motivoXvfb.c_str());
  // Chromium's GPU process has nothing to use on Xvfb.
  setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-gpu-compositing", 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  int codigo = 0;
  {
    zandrino::PrepararNavegadorEmbutido();
    QApplication aplicacao(argc, argv);
    aplicacao.setQuitOnLastWindowClosed(false);
    codigo = RUN_ALL_TESTS();
  }
  if (zandrino::xvfb) {
    zandrino::xvfb->Encerrar(3000);
    delete zandrino::xvfb;
  }
  return codigo;
}
