// DossieTotal's report text: a complete answer against its fixture, and the
// partial answers the service sends when a part has no data.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "bureaus/navegador/relatorio_dossie.h"

namespace zandrino {
namespace {

std::string Ler(const std::string& nome) {
  std::ifstream arquivo(std::string(DOSSIE_DADOS) + "/" + nome, std::ios::binary);
  std::ostringstream texto;
  texto << arquivo.rdbuf();
  return texto.str();
}

TEST(RelatorioDossieTotal, CompleteAnswerMatchesTheFixture) {
  const std::string esperado = Ler("dossie_111.txt");
  ASSERT_FALSE(esperado.empty());
  EXPECT_EQ(RelatorioDossieTotal(Ler("dossie_111.xml")), esperado);
}

TEST(RelatorioDossieTotal, PartsWithoutDataAndMissingParts) {
  struct Caso {
    const char* nome;
    std::string resposta;
    std::vector<std::string> contem;
    std::vector<std::string> naoContem;
  };
  const Caso casos[] = {
      {"no payment history: headings with empty values",
       "<RESPOSTA><RESTRICOES/></RESPOSTA>",
       {"Histórico de pagamentos: \r\n- A vista\r\nQuantidade: \r\n- Pontual\r\n  Quantidade: \r\n  Porcentagem: \r\n",
        "- Acima de 60 dias de atraso\r\n  Quantidade: \r\n  Porcentagem: \r\n\r\n"},
       {}},
      {"code 1 means no data",
       "<RESPOSTA><RELACIONAMENTO_ANTIGO><RESULTADO><COD>1</COD></RESULTADO></RELACIONAMENTO_ANTIGO>"
       "<REF_NEGOCIOS><RESULTADO><COD>1</COD></RESULTADO></REF_NEGOCIOS></RESTRICOES>"
       "<PEFIN><RESULTADO><COD>1</COD></RESULTADO></PEFIN><CCF><RESULTADO><COD>1</COD></RESULTADO></CCF>"
       "<CONCORDATA><RESULTADO><COD>1</COD></RESULTADO></CONCORDATA></RESPOSTA>"
       "<GRAFIAS><RESULTADO><COD>1</COD></RESULTADO></GRAFIAS>",
       {"Relacionamento mais antigo: \r\n  Dados não localizados.Referências de negócios: \r\n  Dados não localizados.",
        "Pendências financeiras: \r\n  Dados não localizados.", "CCF BACEN: \r\n  Sem registro(s).\r\n\r\n",
        "Outras grafias: \r\n  Sem registro(s).\r\n\r\n",
        "Falência / Concordata / Recuperação Extra Judicial: \r\n  Sem registro(s).\r\n\r\n"},
       {"- Última compra"}},
      {"restrictions are read only after </RESTRICOES>",
       "<RESPOSTA><PEFIN><REGISTROS><DATA>antes</DATA></REGISTROS></PEFIN></RESTRICOES></RESPOSTA>",
       {"Pendências financeiras: \r\nProtestos"},
       {"antes"}},
      {"a REGISTROS without its end does not loop",
       "<RESPOSTA></RESTRICOES><PEFIN><REGISTROS><DATA>1</DATA></PEFIN></RESPOSTA>",
       {"Pendências financeiras: \r\nProtestos"},
       {}},
      {"elements with attributes",
       "<RESPOSTA><RELACIONAMENTO_ANTIGO tipo=\"a\"><DATA formato=\"mm/aaaa\">01/2001</DATA></RELACIONAMENTO_ANTIGO>"
       "</RESTRICOES></RESPOSTA>",
       {"Relacionamento mais antigo: \r\n- 01/2001\r\n\r\n"},
       {}},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    const std::string relatorio = RelatorioDossieTotal(caso.resposta);
    for (const std::string& trecho : caso.contem) EXPECT_NE(relatorio.find(trecho), std::string::npos) << relatorio;
    for (const std::string& trecho : caso.naoContem) EXPECT_EQ(relatorio.find(trecho), std::string::npos) << relatorio;
  }
}

}  // namespace
}  // namespace zandrino
