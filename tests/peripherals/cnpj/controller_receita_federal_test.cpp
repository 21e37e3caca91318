// The card route's controller with a scripted card window and registry.
#include <gtest/gtest.h>

#include <future>
#include <nlohmann/json.hpp>
#include <string>

#include "peripherals/cnpj/cadastro_ie.h"
#include "peripherals/cnpj/controller_receita_federal.h"
#include "peripherals/cnpj/janela_receita.h"
#include "platform/base/erro.h"
#include "simulador_receita.h"

namespace zandrino {
namespace {

struct JanelaRoteirizada : IJanelaReceitaFederal {
  std::optional<std::string> pagina;
  std::string endereco;
  std::promise<void>* aberta = nullptr;
  std::shared_future<void> soltar;
  std::optional<std::string> ConsultarComprovante(const std::string& e) override {
    endereco = e;
    if (aberta) aberta->set_value();
    if (soltar.valid()) soltar.wait();
    return pagina;
  }
};

struct Registro {
  bool certificado = true;
  ResultadoCadastroIE resultado;
  std::string uf, cnpj;
  int consultas = 0;
};

struct CadastroRoteirizado : IConsultaCadastroIE {
  explicit CadastroRoteirizado(Registro& r) : registro(r) {}
  bool TemCertificado() const override { return registro.certificado; }
  ResultadoCadastroIE Consultar(const std::string& uf, const std::string& cnpj) override {
    registro.uf = uf;
    registro.cnpj = cnpj;
    ++registro.consultas;
    return registro.resultado;
  }
  Registro& registro;
};

class ControllerReceitaFederalTest : public testing::Test {
 protected:
  void SetUp() override {
    janela_ = std::make_shared<JanelaRoteirizada>();
    janela_->pagina = sim::SimuladorReceita::PaginaComprovante("12345678000190");
    DefinirJanelaReceitaFederal(janela_);
    DefinirConsultaCadastroIE([this](const TEmpresa&) { return std::make_unique<CadastroRoteirizado>(registro_); });
  }
  void TearDown() override {
    DefinirJanelaReceitaFederal(nullptr);
    DefinirConsultaCadastroIE(nullptr);
  }
  nlohmann::json Consultar(const std::string& cnpj = "12.345.678/0001-90") {
    return nlohmann::json::parse(TControllerReceitaFederal().ConsultaReceitaFederal(cnpj, TEmpresa{}));
  }

  std::shared_ptr<JanelaRoteirizada> janela_;
  Registro registro_;
};

TEST_F(ControllerReceitaFederalTest, CardThenRegistryWithTheCardsUFAndTheCNPJDigits) {
  registro_.resultado.cadastros = {{"9001", "", "1"}};
  const auto r = Consultar();
  EXPECT_NE(janela_->endereco.find("/Servicos/cnpjreva/Cnpjreva_Solicitacao.asp?cnpj=12.345.678%2F0001-90"),
            std::string::npos)
      << janela_->endereco;
  EXPECT_EQ(r["nomeEmpresa"], "COMERCIO DE CALCADOS EXEMPLO LTDA");
  EXPECT_EQ(r["cEP"], "80010120");
  EXPECT_EQ(r["uF"], "PR");
  EXPECT_EQ(r["iE"], "9001");
  EXPECT_EQ(registro_.uf, "PR");
  EXPECT_EQ(registro_.cnpj, "12345678000190");
  EXPECT_EQ(r.size(), 14u);
}

TEST_F(ControllerReceitaFederalTest, IERules) {
  struct Caso {
    const char* nome;
    bool certificado;
    ResultadoCadastroIE resultado;
    const char* ie;
    const char* fantasia;
  };
  const Caso casos[] = {
      {"two, the second enabled", true, {{{"1", "", "0"}, {"2", "HABILITADA", "1"}}, ""}, "2", "HABILITADA"},
      {"no IE in the entries: from the raw answer", true, {{{"", "", "1"}}, "<x><IE>777</IE><IE>888</IE></x>"}, "777",
       "PASSO CERTO"},
      {"nothing at all", true, {{}, "<retConsCad/>"}, "", "PASSO CERTO"},
      {"no certificate serial: no query", false, {{{"1", "", "1"}}, ""}, "", "PASSO CERTO"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    registro_ = Registro{c.certificado, c.resultado};
    const auto r = Consultar();
    EXPECT_EQ(r["iE"], c.ie);
    EXPECT_EQ(r["nomeFantasia"], c.fantasia);
    EXPECT_EQ(registro_.consultas, c.certificado ? 1 : 0);
  }
}

TEST_F(ControllerReceitaFederalTest, WindowClosedWithoutConfirming) {
  janela_->pagina.reset();
  const auto r = Consultar();
  for (const auto& [chave, valor] : r.items()) EXPECT_EQ(valor, "") << chave;
  EXPECT_EQ(registro_.consultas, 1) << "the registry is still asked";
  EXPECT_EQ(registro_.uf, "");
}

TEST_F(ControllerReceitaFederalTest, NoWindowAndASecondWindowAreRefusedAtOnce) {
  std::promise<void> aberta;
  std::promise<void> soltar;
  janela_->aberta = &aberta;
  janela_->soltar = soltar.get_future().share();
  auto primeira = std::async(std::launch::async, [&] { return Consultar(); });
  aberta.get_future().wait();
  try {
    Consultar();
    ADD_FAILURE() << "a second window was opened";
  } catch (const EZandrino& e) {
    EXPECT_STREQ(e.what(), "Já existe uma consulta na Receita Federal aberta neste computador");
  }
  soltar.set_value();
  EXPECT_EQ(primeira.get()["uF"], "PR");

  DefinirJanelaReceitaFederal(nullptr);
  try {
    Consultar();
    ADD_FAILURE() << "answered without a window";
  } catch (const EZandrino& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Consulta na Receita Federal indisponível", 0), 0u) << e.what();
  }
}

}  // namespace
}  // namespace zandrino
