// The label tab's "Enviar Comando": the job goes out on the window's worker.
#include <QPushButton>
#include <atomic>
#include <thread>

#include "fixture_janela.h"
#include "platform/base/erro.h"

namespace zandrino::teste {
namespace {

TEST_F(JanelaTest, SendCommandRunsOffTheWindowThreadAndShowsItsError) {
  std::atomic<bool> naJanela{true};
  std::atomic<int> chamadas{0};
  const auto janelaId = std::this_thread::get_id();
  acoes_.enviarComandoEtiqueta = [&] {
    naJanela = std::this_thread::get_id() == janelaId;
    ++chamadas;
    throw EZandrino("Não foi possível abrir a porta serial /dev/ttyS0: Permission denied");
  };
  AbrirJanela();
  auto* botao = Controle<QPushButton>("btnEnviarComando");
  ClicarBotao("btnEnviarComando");
  ASSERT_TRUE(Aguardar([&] { return !operador_.Caixas().empty() && botao->isEnabled(); }));
  EXPECT_EQ(chamadas, 1);
  EXPECT_FALSE(naJanela);
  EXPECT_EQ(operador_.Caixas().back().texto, "Não foi possível abrir a porta serial /dev/ttyS0: Permission denied");
}

}  // namespace
}  // namespace zandrino::teste
