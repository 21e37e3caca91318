// /cheque/imprimircheque on the real service.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>

#include "servico_teste.h"
#include "support/ci/ambiente_ci.h"
#include "support/cups/cups_temporario.h"

namespace zandrino::teste {
namespace {

// Each test starts its own service, sends it a cheque over HTTP and checks the status, the text of
// the answer and, where a printer is involved, the document that reached it. The MODELO setting in
// the CHEQUE section decides the path: a refusal, a CUPS queue or the fiscal printer. Settings go
// in through GravarIni, and the service must be up before the first request. In the CUPS tests the
// private cupsd comes up before the service, and the printed job is read back from it to compare
// amounts, words and date.
TEST(ChequeE2ETest, RefusalsAreClear400s) {
  ServicoTeste servico;
  servico.IniciarSimulador();
  ASSERT_TRUE(servico.IniciarServico()) << servico.SaidaServico();
  struct Caso {
    const char* nome;
    const char* verbo;
    const char* modelo;
    const char* corpo;
    const char* resposta;
  };
  // A GET is refused with one fixed text, while a POST answers according to MODELO: 3 has no
  // driver and 0 means none configured. The last row also uses model 3 but gets the body error, so
  // the body is judged before the driver.
  const Caso casos[] = {
      {"GET with another model", "GET", "4", "", "Apenas impressora PertoCheck lê CMC7"},
      {"GET without a model", "GET", nullptr, "", "Apenas impressora PertoCheck lê CMC7"},
      {"POST, model without driver", "POST", "3", R"({"banco":"237","valor":10})",
       "O modelo de impressora de cheque chqBematech não tem driver neste sistema"},
      {"POST, no model", "POST", "0", R"({"banco":"237"})",
       "Nenhum modelo de impressora de cheque configurado (chqNenhuma)"},
      {"POST, body not an object", "POST", "3", "[]", "The input value is not a valid Object"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    if (c.modelo) servico.GravarIni("CHEQUE", "MODELO", c.modelo);
    auto r = std::string(c.verbo) == "GET"
                 ? servico.Cliente().Get("/cheque/imprimircheque")
                 : servico.Cliente().Post("/cheque/imprimircheque", c.corpo, "application/json");
    // An httplib result is empty when no response came back, and reading the status through it
    // would then be invalid, so the test stops here.
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
    EXPECT_EQ(r->body, c.resposta);
  }
}

}  // namespace
}  // namespace zandrino::teste

namespace zandrino::teste {
namespace {

// chqImpressoraComum: the cheque's fields go to a CUPS printer named by the
// port setting, through a private cupsd the service reaches by its environment.
TEST(ChequeE2ETest, CommonPrinterPrintsTheFieldsThroughCups) {
  // Declared outside the try so that it lives to the end of the test, and before the service so
  // that it is destroyed after it. FAIL() returns from the test, so the pointer is set in all the
  // code below.
  std::unique_ptr<CupsTemporario> cups;
  try {
    cups = std::make_unique<CupsTemporario>();
  } catch (const std::exception& e) {
    FAIL() << ProgramaAusente("cupsd", e.what());
  }
  cups->AdicionarImpressora("Cheques");
  ServicoTeste servico;
  servico.IniciarSimulador();
  servico.GravarIni("CHEQUE", "MODELO", "2");
  // For model 2 the port is the name of a queue and has to match the one added to cupsd above.
  servico.GravarIni("CHEQUE", "PORTA", "Cheques");
  ASSERT_TRUE(servico.IniciarServico()) << servico.SaidaServico();
  const std::string corpo =
      R"({"agencia":"0180","banco":"237","cidade":"BLUMENAU","conta":"12345","data":"2026-12-14T00:00:00.000Z","numero":"77","valor":1150.5})";
  auto r = servico.Cliente().Post("/cheque/imprimircheque", corpo, "application/json");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  // The answer repeats the request. Comparing parsed values keeps key order and spacing out of the
  // check.
  EXPECT_EQ(nlohmann::json::parse(r->body), nlohmann::json::parse(corpo));
  auto trabalhos = cups->Trabalhos("Cheques");
  ASSERT_EQ(trabalhos.size(), 1u);
  std::string documento = cups->DocumentoTrabalho(trabalhos[0].id);
  // 1150.5 is printed with two decimals, a comma and no thousands separator, between hash marks.
  EXPECT_NE(documento.find("#1150,50#"), std::string::npos) << documento;
  EXPECT_NE(documento.find("(mil cento e cinquenta reais e cinquenta centavos) ****"), std::string::npos) << documento;
  // Midnight UTC on the 14th is still the evening of the 13th in Brazil, so a conversion to local
  // time there would print the wrong day.
  EXPECT_NE(documento.find("BLUMENAU, 14 de dezembro de 2026"), std::string::npos) << documento;
}

// Amounts with cents, in figures and in words, on the printed cheque.
TEST(ChequeE2ETest, AmountWithCentsInFiguresAndWords) {
  std::unique_ptr<CupsTemporario> cups;
  try {
    cups = std::make_unique<CupsTemporario>();
  } catch (const std::exception& e) {
    FAIL() << ProgramaAusente("cupsd", e.what());
  }
  cups->AdicionarImpressora("Cheques");
  ServicoTeste servico;
  servico.IniciarSimulador();
  servico.GravarIni("CHEQUE", "MODELO", "2");
  servico.GravarIni("CHEQUE", "PORTA", "Cheques");
  ASSERT_TRUE(servico.IniciarServico()) << servico.SaidaServico();
  struct Caso {
    const char* nome;
    const char* valor;  // as the page sends it
    const char* algarismos;
    const char* extenso;
  };
  // In binary, 4.35 * 100 gives 434.99999999999994 and 0.29 * 100 gives 28.999999999999996.
  // Cutting instead of rounding would print 4,34 and 0,28.
  const Caso casos[] = {
      {"thousands and cents", "1234.56", "#1234,56#",
       "(mil duzentos e trinta e quatro reais e cinquenta e seis centavos)"},
      {"cents only", "0.29", "#0,29#", "(vinte e nove centavos)"},
      {"one cent past a million", "1000000.01", "#1000000,01#", "(um milhão de reais e um centavo)"},
      {"a double that is a hair below its cents", "4.35", "#4,35#", "(quatro reais e trinta e cinco centavos)"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // The amount is pasted in as text, so the service parses exactly the digits of the table.
    const std::string corpo = std::string(R"({"banco":"237","cidade":"BLUMENAU","data":"2026-12-14T12:00:00.000Z","valor":)") +
                              c.valor + "}";
    // The rows share one queue, which keeps its earlier jobs. A row must add exactly one, and
    // back() relies on the newest being listed last.
    const size_t antes = cups->Trabalhos("Cheques").size();
    auto r = servico.Cliente().Post("/cheque/imprimircheque", corpo, "application/json");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
    EXPECT_EQ(nlohmann::json::parse(r->body)["valor"], nlohmann::json::parse(c.valor));
    auto trabalhos = cups->Trabalhos("Cheques");
    ASSERT_EQ(trabalhos.size(), antes + 1);
    const std::string documento = cups->DocumentoTrabalho(trabalhos.back().id);
    EXPECT_NE(documento.find(c.algarismos), std::string::npos) << documento;
    // The words run over two lines filled with asterisks: read them back as one.
    std::string palavras;
    for (char ch : documento) {
      const bool branco = ch == '*' || ch == ' ' || ch == '\n';
      // Runs of filler collapse into one blank and leading filler is dropped: "mil ****\n**
      // duzentos" becomes "mil duzentos", wherever the line was broken.
      if (!branco) palavras += ch;
      else if (!palavras.empty() && palavras.back() != ' ') palavras += ' ';
    }
    EXPECT_NE(palavras.find(c.extenso), std::string::npos) << documento;
  }
}

}  // namespace
}  // namespace zandrino::teste

namespace zandrino::teste {
namespace {

// chqImpressoraECF goes to the fiscal printer of the checkout; the virtual
// ECF has no slip station, so every attempt fails with its message.
TEST(ChequeE2ETest, FiscalPrinterModelUsesTheCheckoutsPrinter) {
  ServicoTeste servico;
  servico.IniciarSimulador();
  // Model 1 takes its printer from the ECF section, so no CHEQUE/PORTA is written here.
  servico.GravarIni("ECF", "Modelo", "ECFVirtual");
  servico.GravarIni("ECF", "PortaCom", "ECFVirtual");
  servico.GravarIni("CHEQUE", "MODELO", "1");
  ASSERT_TRUE(servico.IniciarServico()) << servico.SaidaServico();
  auto r = servico.Cliente().Post("/cheque/imprimircheque", R"({"banco":"237","valor":10,"cidade":"X"})",
                                  "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 400);
  EXPECT_EQ(r->body,
            "Este ECF não imprime cheques. Verifique se a impressora está ligada/conectada e se foi informado o "
            "banco e tente novamente.");
}

}  // namespace
}  // namespace zandrino::teste
