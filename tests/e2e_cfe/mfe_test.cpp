#include <filesystem>
#include <fstream>

#include "fixture_mfe.h"

namespace zandrino::teste {
namespace {

TEST_F(FixtureMFE, PagamentoEnviadoEConfirmado) {
  Iniciar();
  auto e = Envia(Pagamento(50));
  ASSERT_EQ(e.status, 200) << e.corpo;
  auto enviado = nlohmann::json::parse(e.corpo);
  EXPECT_EQ(enviado["baseIcms"], 18.0);
  ASSERT_EQ(enviado["idPagamentoRetorno"].size(), 1u);
  const int id = std::stoi(enviado["idPagamentoRetorno"][0].get<std::string>());

  auto c = Confirma(Pagamento(50, id));
  ASSERT_EQ(c.status, 200) << c.corpo;
  auto confirmado = nlohmann::json::parse(c.corpo);
  EXPECT_EQ(confirmado["valorRetorno"], 50.0);
  EXPECT_EQ(confirmado["codAutorizacao"], "A" + std::to_string(id));
  EXPECT_EQ(confirmado["nsuCartao"], "NSU" + std::to_string(id));
  EXPECT_EQ(confirmado["bandeira"], "VISA");
}

TEST_F(FixtureMFE, ValorNoPOSDiferenteDaCondicao) {
  Iniciar();
  struct {
    const char* pago;
    const char* mensagem;
  } casos[] = {
      {"50.01", "Valor Informado no POS maior que valor da Condição informada.\r\nSerá lançado o valor: R$ 0,01 como troco."},
      {"49.99", "Valor Informado no POS difere da Condição informada.\r\nFavor Refazer as demais Condições!"},
      {"0.00", "Pagamento não Confirmado no POS.\r\nImpossível Continuar!"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.pago);
    auto e = Envia(Pagamento(50));
    ASSERT_EQ(e.status, 200) << e.corpo;
    const int id = std::stoi(nlohmann::json::parse(e.corpo)["idPagamentoRetorno"][0].get<std::string>());
    std::ofstream(PastaMfe() + "/pos_valor") << c.pago;
    auto r = Confirma(Pagamento(50, id));
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(Mensagem(r), c.mensagem);
  }
}

TEST_F(FixtureMFE, IntegradorMudoEParametroAusente) {
  Config("INTEGRADOR", "TimeOut", "1");
  Iniciar();
  std::ofstream(PastaMfe() + "/silencioso") << "x";
  auto r = Envia(Pagamento(10));
  EXPECT_EQ(r.status, 400);
  EXPECT_EQ(Mensagem(r), "Problemas ao receber Resposta de Pagamento");
  auto semParametro = Requisitar("POST", "/cfe/enviapagamento", Pagamento(10).dump());
  EXPECT_EQ(semParametro.status, 400);
}

TEST_F(FixtureMFE, EmissaoPeloIntegrador) {
  Iniciar();
  auto cfe = Cfe(501);
  cfe["pagamentos"] = {{{"tipo", 3}, {"tipoCartao", 1}, {"valor", 10}, {"codSefaz", "5"}}};
  auto r = Requisitar("PUT", "/cfe/cfe?EMPRESA=7&USUARIO=ana&PARAMETRO=2", cfe.dump());
  ASSERT_EQ(r.status, 200) << r.corpo;
  const std::string xml = DecodificarBase64(nlohmann::json::parse(r.corpo)["xml"]);
  EXPECT_NE(xml.find("<indRegra>T</indRegra>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<MP><cMP>04</cMP><vMP>10.00</vMP><cAdmC>005</cAdmC></MP>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<IE>111111111111</IE>"), std::string::npos) << xml;
  // The device was reached through the integrador.
  EXPECT_NE(LerTexto(PastaSat() + "/sat.log").find("EnviarDadosVenda"), std::string::npos);
}

// Without the integrador's folders an MFE is driven through the maker's
// library, libmfe.so in the program folder.
TEST_F(FixtureCFe, MfePelaBibliotecaDaPastaDoPrograma) {
  std::filesystem::create_symlink(SAT_SIM_LIB, servico_.Pasta() + "/libmfe.so");
  Config("CFE", "DLLSAT", "/nao/usada/libsat.so");
  Iniciar();
  auto r = Requisitar("PUT", "/cfe/cfe?EMPRESA=7&USUARIO=ana&PARAMETRO=2", Cfe(60).dump());
  ASSERT_EQ(r.status, 200) << r.corpo;
  EXPECT_EQ(nlohmann::json::parse(r.corpo)["chaveCFE"].get<std::string>().size(), 44u) << r.corpo;
}

}  // namespace
}  // namespace zandrino::teste
