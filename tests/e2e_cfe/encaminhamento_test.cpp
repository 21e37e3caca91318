#include "fixture_cfe.h"
#include "host/settings/settings.h"

namespace zandrino::teste {
namespace {

// A terminal without the device forwards issuing to the one that holds it.
using FixtureEncaminhamento = FixtureCFe;

TEST_F(FixtureEncaminhamento, EmissaoPeloTerminalDoSAT) {
  Iniciar();  // this service holds the device
  ServicoTeste caixa;
  caixa.IniciarSimulador();
  caixa.GravarIni("CFE", "GERAR_TERMINAL", "S");
  caixa.GravarIni("CFE", "IP_TERMINAL", "127.0.0.1");
  caixa.GravarIni("CFE", "PORTA_TERMINAL", std::to_string(servico_.PortaServico()));
  // No device here: a local consult would fail.
  GravarIni("CFE", "DLLSAT", "/nao/existe/libsat.so", caixa.Pasta() + "/CFE.ini");
  ASSERT_TRUE(caixa.IniciarServico()) << caixa.SaidaServico();

  auto cliente = caixa.Cliente();
  cliente.set_read_timeout(60, 0);
  auto r = cliente.Put("/cfe/cfe?EMPRESA=7&USUARIO=ana&PARAMETRO=1", Cfe(300).dump(), "application/json");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(nlohmann::json::parse(r->body)["id"], 300);
  // Issued by the terminal with the device; the same record again is refused there.
  EXPECT_EQ(Chamadas("/quelmar/cfe/v1/cfe").size(), 2u);
  auto deNovo = cliente.Put("/cfe/cfe?EMPRESA=7&USUARIO=ana&PARAMETRO=1", Cfe(300).dump(), "application/json");
  ASSERT_TRUE(deNovo);
  EXPECT_EQ(deNovo->status, 400);
  EXPECT_EQ(deNovo->body, "Não foi possível gerar a CFE! Favor tentar novamente.");
}

}  // namespace
}  // namespace zandrino::teste
