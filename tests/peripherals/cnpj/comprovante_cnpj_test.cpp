// Reading the registration card, the registry's IE rule and the card's dates.
#include <gtest/gtest.h>

#include <string>

#include "peripherals/cnpj/cadastro_ie.h"
#include "peripherals/cnpj/comprovante_cnpj.h"
#include "peripherals/cnpj/controller_cliente.h"
#include "simulador_receita.h"

namespace zandrino {
namespace {

// Builds one cell as the card has it: the label in one tag, the value in the next bold. Neither
// text is escaped.
std::string Campo(const std::string& rotulo, const std::string& valor) {
  return "<td><font>" + rotulo + "</font><br><font><b>" + valor + "</b></font></td>";
}

TEST(ComprovanteCNPJ, ReadsEveryFieldOfTheSimulatorsCard) {
  // The page comes straight from the simulator's function, so this covers the parsing without any
  // HTTP request.
  const auto c = LerComprovanteCNPJ(sim::SimuladorReceita::PaginaComprovante("12345678000190"));
  EXPECT_EQ(c.FDataAbertura, "15/03/2005");
  EXPECT_EQ(c.FNomeEmpresa, "COMERCIO DE CALCADOS EXEMPLO LTDA");
  EXPECT_EQ(c.FNomeFantasia, "PASSO CERTO");
  EXPECT_EQ(c.FRua, "R DAS PALMEIRAS");
  EXPECT_EQ(c.FNumeroEndereco, "1250") << "not the NÚMERO DE INSCRIÇÃO";
  EXPECT_EQ(c.FComplemento, "LOJA 3");
  EXPECT_EQ(c.FCEP, "80.010-120");
  EXPECT_EQ(c.FBairro, "CENTRO");
  EXPECT_EQ(c.FCidade, "CURITIBA");
  EXPECT_EQ(c.FUF, "PR");
  EXPECT_EQ(c.FSituacaoCadastral, "ATIVA");
  EXPECT_EQ(c.FDataSituacaoCadastral, "15/03/2005");
  EXPECT_EQ(c.FCNAE, "47.82-2-01 - Comércio varejista de calçados") << "found though it comes before the address";
  // Reading the card leaves the IE empty; AplicarCadastros fills it from the registry's answer.
  EXPECT_EQ(c.FIE, "");
  EXPECT_TRUE(EhComprovanteCNPJ(sim::SimuladorReceita::PaginaComprovante("12345678000190")));
}

TEST(ComprovanteCNPJ, LabelRules) {
  struct Caso {
    const char* nome;
    std::string html;
    // A pointer to member lets one table check a different field in each row.
    std::string TReceitaFederal::*campo;
    const char* valor;
  };
  // A label counts when a tag follows it, blanks allowed, which rules out NÚMERO in "NÚMERO DE
  // INSCRIÇÃO". What stands before it matters too: "DATA DA SITUAÇÃO CADASTRAL" ends in another
  // label and is followed by a tag. A missing label or an unclosed bold gives an empty field, not
  // an exception.
  const Caso casos[] = {
      {"value trimmed", Campo("UF", "  SP \n"), &TReceitaFederal::FUF, "SP"},
      {"blanks between label and tag", "<font>CEP \n</font><b>01.001-000</b>", &TReceitaFederal::FCEP, "01.001-000"},
      {"label inside a longer label is not the label", Campo("NÚMERO DE INSCRIÇÃO", "1") + Campo("NÚMERO", "22"),
       &TReceitaFederal::FNumeroEndereco, "22"},
      {"only the longer label: empty", Campo("NÚMERO DE INSCRIÇÃO", "1"), &TReceitaFederal::FNumeroEndereco, ""},
      {"status, not the status date", Campo("DATA DA SITUAÇÃO CADASTRAL", "01/01/2020") + Campo("SITUAÇÃO CADASTRAL", "BAIXADA"),
       &TReceitaFederal::FSituacaoCadastral, "BAIXADA"},
      {"status date", Campo("SITUAÇÃO CADASTRAL", "ATIVA") + Campo("DATA DA SITUAÇÃO CADASTRAL", "01/01/2020"),
       &TReceitaFederal::FDataSituacaoCadastral, "01/01/2020"},
      {"trade name label ends in a parenthesis", Campo("TÍTULO DO ESTABELECIMENTO (NOME DE FANTASIA)", "X"),
       &TReceitaFederal::FNomeFantasia, "X"},
      {"no bold after the label", "<font>UF</font> SP", &TReceitaFederal::FUF, ""},
      {"bold never closed", "<font>UF</font><b>SP", &TReceitaFederal::FUF, ""},
      {"empty page", "", &TReceitaFederal::FNomeEmpresa, ""},
      {"label at the very end", "<b>x</b>MUNICÍPIO", &TReceitaFederal::FCidade, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    const auto cartao = LerComprovanteCNPJ(c.html);
    EXPECT_EQ(cartao.*c.campo, c.valor);
  }
  EXPECT_FALSE(EhComprovanteCNPJ("<h3>Erro na Consulta</h3>"));
  EXPECT_EQ(CepSemPontuacao("80.010-120"), "80010120");
}

TEST(ComprovanteCNPJ, RegistryAnswerGivesTheIE) {
  struct Caso {
    const char* nome;
    ResultadoCadastroIE resultado;
    const char* ie;
    const char* fantasia;
  };
  // A record is IE, trade name and status, where "1" means enabled. A lone record gives its IE
  // whatever its status, but not its name. Among several, the first enabled one supplies both, and
  // its empty values replace nothing; with none enabled, the first record's IE stands and the
  // card's name stays.
  const Caso casos[] = {
      {"none", {}, "", "CARTAO"},
      {"one, even disabled", {{{"1", "F1", "0"}}, ""}, "1", "CARTAO"},
      {"two, the second enabled", {{{"1", "", "0"}, {"2", "HABILITADA", "1"}}, ""}, "2", "HABILITADA"},
      {"enabled one without IE or name keeps the first's", {{{"1", "F1", "0"}, {"", "", "1"}}, ""}, "1", "CARTAO"},
      {"first enabled of several wins", {{{"1", "", "0"}, {"2", "A", "1"}, {"3", "B", "1"}}, ""}, "2", "A"},
      {"none enabled", {{{"1", "A", "0"}, {"2", "B", "2"}}, ""}, "1", "CARTAO"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // Starting values that no record contains, so an untouched variable can be told from an
    // overwritten one.
    std::string ie = "antes", fantasia = "CARTAO";
    AplicarCadastros(c.resultado, ie, fantasia);
    // An empty answer must leave the IE as it was, so that row expects the starting value and not
    // the table's column.
    EXPECT_EQ(ie, c.resultado.cadastros.empty() ? "antes" : c.ie);
    EXPECT_EQ(fantasia, c.fantasia);
  }
}

TEST(ComprovanteCNPJ, CardDates) {
  // Day comes first on the card, and the result is midnight of that day.
  EXPECT_EQ(DataDoCartao("15/03/2005").ParaIso8601(), "2005-03-15T00:00:00.000Z");
  // Bad dates give an empty value instead of throwing. 31/02/2020 has the right shape but fails
  // the calendar, and 1/1/2020 fails because day and month need two digits.
  for (const char* invalida : {"", "*****", "31/02/2020", "1/1/2020", "15-03-2005", "aa/bb/cccc"})
    EXPECT_TRUE(DataDoCartao(invalida).Vazia()) << invalida;
}

}  // namespace
}  // namespace zandrino
