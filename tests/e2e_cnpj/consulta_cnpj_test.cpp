// POST /cliente/consultacnpj on the real service: the Receita's card from
// receita-sim with the captcha's headers, cookies and text, the IE from
// sefaz-sim's registry with the company's certificate.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ambiente_nfe.h"
#include "simulador_receita.h"

namespace zandrino::teste {
namespace {

// One Receita simulator and one service environment serve the whole suite. A test sends its
// request through Consultar, reads the reply with Json, and may then check what the simulators
// recorded. Those records carry over from test to test, so a test that counts calls starts from
// the number already there, and one that changes a setting has to put it back.
class ConsultaCnpjTest : public testing::Test {
 protected:
  // The order matters: the simulator must be running before its address can go into the settings,
  // and both the address and the SEFAZ simulator are in place before the service starts.
  static void SetUpTestSuite() {
    receita_ = new sim::SimuladorReceita();
    ambiente_ = new AmbienteNfe();
    // The slash at the end is deliberate: the first test expects the path
    // /Servicos/cnpjreva/valida.asp with a single leading slash, so the service has to join the
    // two without doubling it.
    ambiente_->servico.GravarIni("RECEITA", "URL", receita_->Endereco() + "/");
    ambiente_->IniciarSefaz();
    ambiente_->IniciarServico();
  }
  static void TearDownTestSuite() {
    // The environment goes first, so the simulator its settings point at outlives it.
    delete ambiente_;
    ambiente_ = nullptr;
    delete receita_;
    receita_ = nullptr;
  }

  // The captcha's JSON as the web front end sends it, for a new session.
  static std::string Captcha(const std::string& sessao) {
    // Some entries are there to be changed or dropped on the way: Host names another machine,
    // X-Quebra holds a line break that would become a second header if copied as it is, and the
    // session cookie carries attributes as in a Set-Cookie line.
    return nlohmann::json{{"headers", {"User-Agent: Navegador da Loja/1.0", "Referer: http://receita/solicitacao",
                                       "Host: outro.exemplo", "X-Quebra: a\r\nX-Injetado: 1"}},
                          {"cooks", {std::string(sim::SimuladorReceita::kCookieSessao) + "=" + sessao + "; path=/; HttpOnly",
                                     "preferencia=escura"}},
                          {"imagemCaptcha", "iVBORw0KGgo="}}
        .dump();
  }

  // The lookup values travel in the query string and the company in the body. The default body is
  // a valid company, so a test passes corpo only when the body itself is under test.
  static httplib::Result Consultar(const std::string& cnpj, const std::string& captcha, const std::string& json,
                                   const std::string& corpo = AmbienteNfe::EmpresaNfce()) {
    const std::string caminho = "/cliente/consultacnpj" + Consulta({{"JSON", json}, {"CAPTCHA", captcha},
                                                                    {"CNPJ", cnpj}, {"UF", "PR"}});
    auto cliente = ambiente_->servico.Cliente();
    // The service talks to the Receita twice and to the registry before it answers, hence the
    // generous limit.
    cliente.set_read_timeout(60, 0);
    return cliente.Post(caminho.c_str(), corpo, "application/json");
  }

  // A missing reply gives null and a body that is not JSON gives a discarded value, so parsing
  // does not throw. Tests assert the reply itself before looking at fields.
  static nlohmann::json Json(const httplib::Result& r) {
    return r ? nlohmann::json::parse(r->body, nullptr, false) : nlohmann::json();
  }

  // Pointers, so that the servers start in SetUpTestSuite and not while the program is loading.
  static sim::SimuladorReceita* receita_;
  static AmbienteNfe* ambiente_;
};
sim::SimuladorReceita* ConsultaCnpjTest::receita_ = nullptr;
AmbienteNfe* ConsultaCnpjTest::ambiente_ = nullptr;

TEST_F(ConsultaCnpjTest, CardFieldsAndIEFromTheSimulators) {
  // Earlier tests may have left calls in the shared simulator; the new ones begin at this index.
  const size_t antes = receita_->Chamadas().size();
  auto r = Consultar("12.345.678/0001-90", sim::SimuladorReceita::kCaptcha, Captcha(receita_->NovaSessao()));
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  const auto e = Json(r);
  EXPECT_EQ(e["nOME"], "COMERCIO DE CALCADOS EXEMPLO LTDA");
  EXPECT_EQ(e["fANTASIA"], "PASSO CERTO");
  EXPECT_EQ(e["eNDERECO"], "R DAS PALMEIRAS");
  EXPECT_EQ(e["nUMERO"], "1250");
  EXPECT_EQ(e["cOMPLEMENTO"], "LOJA 3");
  EXPECT_EQ(e["bAIRRO"], "CENTRO");
  EXPECT_EQ(e["cEP"], "80.010-120");
  EXPECT_EQ(e["sIT_CLI"], "ATIVA");
  EXPECT_EQ(e["dT_NASC"], "2005-03-15T00:00:00.000Z");
  EXPECT_EQ(e["dATA_CAD"], "2005-03-15T00:00:00.000Z");
  EXPECT_EQ(e["iNSCRICAO"], "123456789012");
  EXPECT_EQ(e["cNPJ"], "") << "only the card's fields are filled";
  EXPECT_EQ(e["cREDITO"], 0);
  // Pins the number of fields in the answer, so adding or removing one fails here even if its
  // value is not checked above.
  EXPECT_EQ(e.size(), 68u);

  const auto chamadas = receita_->Chamadas();
  // One lookup makes exactly two calls: the form with the captcha, then the page with the card.
  ASSERT_EQ(chamadas.size(), antes + 2);
  const auto& valida = chamadas[antes];
  EXPECT_EQ(valida.metodo, "POST");
  EXPECT_EQ(valida.caminho, "/Servicos/cnpjreva/valida.asp");
  // Recorded header names are in lower case, although the captcha's JSON spells them "User-Agent"
  // and "Referer".
  EXPECT_EQ(valida.cabecalhos.at("user-agent"), "Navegador da Loja/1.0");
  EXPECT_EQ(valida.cabecalhos.at("referer"), "http://receita/solicitacao");
  EXPECT_NE(valida.cabecalhos.at("host"), "outro.exemplo") << "the host is ours";
  EXPECT_EQ(valida.cabecalhos.count("x-injetado"), 0u) << "a header line with a line break is left out";
  EXPECT_EQ(valida.cabecalhos.at("cookie").find("preferencia=escura") != std::string::npos, true);
  // The CNPJ was typed as 12.345.678/0001-90; the form receives only its digits.
  EXPECT_NE(valida.corpo.find("cnpj=12345678000190"), std::string::npos) << valida.corpo;
  EXPECT_NE(valida.corpo.find("txtTexto_captcha_serpro_gov_br=K7XQ2"), std::string::npos) << valida.corpo;
  EXPECT_EQ(chamadas[antes + 1].caminho, "/Servicos/cnpjreva/Cnpjreva_Comprovante.asp");
}

// The trade name comes from the card unless the registry's enabled registration brings its own;
// with no registration the IE is empty and the card's name stays.
TEST_F(ConsultaCnpjTest, StateRegistrationRules) {
  struct Caso {
    const char* nome;
    const char* cnpj;
    const char* ie;
    const char* fantasia;
  };
  const Caso casos[] = {
      {"one registration", "12345678000190", "123456789012", "PASSO CERTO"},
      {"two, the second enabled: its IE and trade name", "88.000.000/0001-91", "222222222222", "FANTASIA HABILITADA"},
      {"none", "99000000000191", "", "PASSO CERTO"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // A new session for each case, so that no case depends on what an earlier one did with its
    // session.
    auto r = Consultar(c.cnpj, sim::SimuladorReceita::kCaptcha, Captcha(receita_->NovaSessao()));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
    const auto e = Json(r);
    EXPECT_EQ(e["iNSCRICAO"], c.ie);
    EXPECT_EQ(e["fANTASIA"], c.fantasia);
  }
  // The registry is asked with the CNPJ as typed on this route.
  bool comoDigitado = false;
  // Only the second case was typed with punctuation, so finding it in a recorded call shows the
  // registry got the text unchanged, unlike the Receita's form, which gets digits.
  for (const auto& chamada : ambiente_->ChamadasSefaz())
    if (chamada.dump().find("88.000.000/0001-91") != std::string::npos) comoDigitado = true;
  EXPECT_TRUE(comoDigitado) << ambiente_->ChamadasSefaz().dump();
}

// Each row spoils a single input and keeps the others valid, so the message can be traced to that
// input.
TEST_F(ConsultaCnpjTest, FailuresAnswerTheMessageEnvelope) {
  struct Caso {
    const char* nome;
    std::string captcha;
    std::string json;
    std::string corpo;
    const char* mensagem;  // start of the envelope's message
  };
  const std::string empresa = AmbienteNfe::EmpresaNfce();
  const Caso casos[] = {
      {"captcha refused", "ERRADO", Captcha(receita_->NovaSessao()), empresa,
       "Erro na consulta do CNPJ: os caracteres digitados não conferem com a imagem"},
      {"session unknown to the Receita", sim::SimuladorReceita::kCaptcha, Captcha("SESSAOFALSA"), empresa,
       "Erro na consulta do CNPJ"},
      {"JSON not an object", sim::SimuladorReceita::kCaptcha, "[1,2", empresa, "The input value is not a valid Object"},
      {"body not an object", sim::SimuladorReceita::kCaptcha, Captcha(receita_->NovaSessao()), "nada",
       "The input value is not a valid Object"},
      {"certificate not installed", sim::SimuladorReceita::kCaptcha, Captcha(receita_->NovaSessao()),
       AmbienteNfe::EmpresaNfce("PR", "OUTRA EMPRESA:11111111000191"), "Certificado não encontrado"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    auto r = Consultar("12345678000190", c.captcha, c.json, c.corpo);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
    const auto e = Json(r);
    EXPECT_EQ(e["codigo"], 400) << r->body;
    // rfind with position 0 matches only at the start, so the message may go on after the expected
    // text. An absent field counts as empty text and fails.
    EXPECT_EQ(e.value("mensagem", "").rfind(c.mensagem, 0), 0u) << r->body;
  }
}

TEST_F(ConsultaCnpjTest, EmptyBodyAndUnreachableReceita) {
  // The captcha and session are made up as well, yet the reply is about the body. It is plain
  // text, not the JSON envelope.
  auto vazio = Consultar("12345678000190", "x", Captcha("S"), "");
  ASSERT_TRUE(vazio);
  EXPECT_EQ(vazio->status, 400);
  EXPECT_EQ(vazio->body, "Body não informado!");

  int portaFechada = 0;
  {
    // Lives just long enough to obtain a port; once the block ends nothing listens there.
    sim::SimuladorReceita passageiro;
    portaFechada = passageiro.Porta();
  }
  ambiente_->servico.GravarIni("RECEITA", "URL", "http://127.0.0.1:" + std::to_string(portaFechada));
  auto r = Consultar("12345678000190", sim::SimuladorReceita::kCaptcha, Captcha(receita_->NovaSessao()));
  // Restored before any assertion, because a failed ASSERT leaves the test at once and later tests
  // would inherit the closed port.
  ambiente_->servico.GravarIni("RECEITA", "URL", receita_->Endereco());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 400);
  EXPECT_EQ(Json(r).value("mensagem", "").rfind("A Receita Federal não respondeu", 0), 0u) << r->body;
}

// This route takes the company in EMP_CERT instead of a body and answers errors as plain text. It
// relies on the service running without a display. The malformed company gets the JSON message,
// not the one about the window, so it is checked first.
TEST_F(ConsultaCnpjTest, CardRouteWithoutADisplayAnswersAtOnce) {
  struct Caso {
    const char* nome;
    std::string empresa;
    const char* mensagem;
  };
  const Caso casos[] = {
      {"no window to show", AmbienteNfe::EmpresaNfce(),
       "Consulta na Receita Federal indisponível: não há tela neste computador para mostrar a janela de consulta"},
      {"EMP_CERT not an object", "{", "The input value is not a valid Object"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    auto cliente = ambiente_->servico.Cliente();
    cliente.set_read_timeout(60, 0);
    const std::string caminho = "/receitafederal/consultareceitafederal" +
                                Consulta({{"EMP_CERT", c.empresa}, {"CNPJ", "12.345.678/0001-90"}, {"EMPRESA", "1"}});
    auto r = cliente.Get(caminho.c_str());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
    EXPECT_EQ(r->body, c.mensagem);
  }
}

}  // namespace
}  // namespace zandrino::teste
