// The result list of the Serasa integrator queries: entries per answer, the
// aligned text, amounts and dates, and the boxes each outcome asks for.
#include "bureaus/serasa/resultado_consulta.h"

#include <gtest/gtest.h>

#include "platform/soap/cliente_soap.h"

namespace zandrino::serasa {
namespace {

TEST(ListaResultado, ReplacesInPlaceAndEmptyValuesRemove) {
  ListaResultado lista;
  lista.Definir("A", "1");
  lista.Definir("B", "2");
  lista.Definir("C", "");
  lista.Definir("A", "3");
  lista.Definir("B", "");
  ASSERT_EQ(lista.Entradas().size(), 1u);
  EXPECT_EQ(lista.Entradas()[0], (std::pair<std::string, std::string>{"A", "3"}));
}

TEST(FormatarLista, EqualsSignsLineUpOneBlankPastTheLongestName) {
  ListaResultado lista;
  lista.Definir("NOME", "MARIA");
  lista.Definir("SIT_DOCTO", "REGULAR");
  EXPECT_EQ(FormatarLista(lista), "NOME      = [MARIA]\r\nSIT_DOCTO = [REGULAR]\r\n");
  // Names are measured in characters, not bytes.
  ListaResultado acentos;
  acentos.Definir("NOME_MÃE", "ANA");
  acentos.Definir("CARGO", "X");
  EXPECT_EQ(FormatarLista(acentos), "NOME_MÃE = [ANA]\r\nCARGO    = [X]\r\n");
  EXPECT_EQ(FormatarLista(ListaResultado{}), "");
}

TEST(Quantia, CutTwoDigitsAfterThePointNeverRounded) {
  struct Caso {
    const char* recebido;
    const char* mostrado;
  };
  for (const Caso& caso : {Caso{"1234.5678", "R$1234.56"}, Caso{"10", "R$10"}, Caso{"0.999", "R$0.99"},
                           Caso{"7.5", "R$7.5"}, Caso{"-3.141", "R$-3.14"}}) {
    SCOPED_TRACE(caso.recebido);
    EXPECT_EQ(Quantia(caso.recebido), caso.mostrado);
  }
}

TEST(DataHoraSistema, SystemTextOrNothingAtTheZeroDate) {
  struct Caso {
    const char* xsd;
    const char* texto;
  };
  for (const Caso& caso : {Caso{"2023-05-10T14:30:00", "10/05/2023 14:30:00"}, Caso{"2024-01-02T00:00:00", "02/01/2024"},
                           Caso{"2024-01-02T00:00:00.000-03:00", "02/01/2024"}, Caso{"0001-01-01T00:00:00", ""},
                           Caso{"1899-12-30T00:00:00", ""}, Caso{"1899-12-31T00:00:00", "31/12/1899"},
                           Caso{"", ""}, Caso{"lixo", ""}}) {
    SCOPED_TRACE(caso.xsd);
    EXPECT_EQ(DataHoraSistema(caso.xsd), caso.texto);
  }
}

TEST(Resultado, PefinWithoutBirthDateAndWithPendencies) {
  Pefin r;
  r.FNome = "MARIA";
  r.FSituacaoDocumento = "REGULAR";
  r.FDataNascimento = "00/00/0000";
  r.FTotalOcorrencias = "1";
  r.FPendenciasFinanceiras.push_back({"15/03/2024", "FIN", "N", "1500.759", "CT1", "BANCO", "BX"});
  r.FStatus = true;
  const ResultadoConsulta resultado = Resultado(r);
  EXPECT_TRUE(resultado.retorno.rcOK);
  EXPECT_EQ(resultado.retorno.rcMensagem.find("DT_NASCIMENTO"), std::string::npos);
  // The pendency's value is shown as received, after the currency symbol.
  EXPECT_NE(resultado.retorno.rcMensagem.find("VALOR_1           = [R$1500.759]\r\n"), std::string::npos)
      << resultado.retorno.rcMensagem;
  ASSERT_EQ(resultado.avisos.size(), 1u);
  EXPECT_EQ(resultado.avisos[0].texto, "1 pendência(s) financeira(s) encontrada(s) para:\r\nMARIA");
}

TEST(Resultado, StatusFalseGivesOnlyTheMessageAndTheInvalidQueryBox) {
  Pefin r;
  r.FNome = "MARIA";
  r.FTotalOcorrencias = "3";
  r.FMensagem = "Documento não encontrado";
  const ResultadoConsulta resultado = Resultado(r);
  EXPECT_FALSE(resultado.retorno.rcOK);
  EXPECT_EQ(resultado.retorno.rcMensagem, "MENSAGEM = [Documento não encontrado]\r\n");
  ASSERT_EQ(resultado.avisos.size(), 2u);
  EXPECT_EQ(resultado.avisos[0], (AvisoOperador{AvisoOperador::Tipo::Atencao, "Atenção",
                                                "Consulta inválida!\r\nDocumento não encontrado"}));
  EXPECT_EQ(resultado.avisos[1].texto, "3 pendência(s) financeira(s) encontrada(s) para:\r\nMARIA");
}

TEST(Resultado, TwoAddressesAreNumberedAndAPhoneDateSharesTheAddressEntry) {
  PessoaFisicaEstendida r;
  r.FNome = "MARIA";
  Endereco2 e1;
  e1.FTipo = TiposEnderecos2::Residencial;
  e1.FCidade = "CAMPINAS";
  e1.FDataAtualizacao = "2023-05-10T14:30:00";
  e1.FCodigoIBGE = 3509502;
  Endereco2 e2 = e1;
  e2.FTipo = TiposEnderecos2::Fiscal;
  e2.FCidade = "SAO PAULO";
  r.FEnderecos = {e1, e2};
  r.FTelefones = {Telefone{TiposTelefones::Celular, "11999998888", "", "0001-01-01T00:00:00"}};
  r.FStatus = true;
  const std::string texto = Resultado(r).retorno.rcMensagem;
  EXPECT_NE(texto.find("TIPO_ENDERECO_1  = [Residencial]\r\nCIDADE_1         = [CAMPINAS]\r\n"), std::string::npos)
      << texto;
  EXPECT_NE(texto.find("TIPO_ENDERECO_2  = [Fiscal]\r\nCIDADE_2         = [SAO PAULO]\r\n"
                       "DT_ATUALIZACAO_2 = [10/05/2023 14:30:00]\r\nCODIGO_IBGE_2    = [3509502]\r\n"),
            std::string::npos)
      << texto;
  // The phone's empty update date removed the first address's entry.
  EXPECT_EQ(texto.find("DT_ATUALIZACAO_1"), std::string::npos) << texto;
  EXPECT_NE(texto.find("TIPO_TELEFONE_1  = [Celular]\r\nTELEFONE_1       = [11999998888]\r\n"), std::string::npos);
}

TEST(Resultado, BalanceAndStatement) {
  Saldo saldo{soap::Decimal{"1234.5678"}, "", true};
  EXPECT_EQ(Resultado(saldo).retorno.rcMensagem, "SALDO = [R$1234.56]\r\n");
  Extrato extrato;
  extrato.FProdutos = {Produto{"PEFIN", "1", "2027", 2, soap::Decimal{"3.456"}}};
  extrato.FSaldo.texto = "10";
  extrato.FStatus = true;
  EXPECT_EQ(Resultado(extrato).retorno.rcMensagem,
            "PERIODO      = [1/2027]\r\nPRODUTO_1    = [PEFIN]\r\nCONSUMO_1    = [R$3.45]\r\n"
            "QUANTIDADE_1 = [2]\r\nSALDO        = [R$10]\r\n");
}

// An answer read from the wire: unknown elements and nil lists are no error.
TEST(Resultado, AnswerWithUnknownElementsIsRead) {
  const std::string envelope =
      "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
      "<CredNetResponse xmlns=\"SOAWebServices\"><CredNetResult><Novo><X>1</X></Novo><Nome>JOSE</Nome>"
      "<PendenciasProtestos><Protestos><Valor>3</Valor></Protestos></PendenciasProtestos>"
      "<PendenciasFinanceiras><PendenciasFinanceiras xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xsi:nil=\"true\"/></PendenciasFinanceiras>"
      "<PendenciasBacen xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:nil=\"true\"/>"
      "<Status>true</Status></CredNetResult></CredNetResponse></soap:Body></soap:Envelope>";
  const CredNet r = soap::LerResposta<CredNet>(envelope, "CredNet");
  EXPECT_EQ(r.FNome, "JOSE");
  ASSERT_EQ(r.FPendenciasProtestos.size(), 1u);
  EXPECT_TRUE(r.FPendenciasFinanceiras.empty()) << "a nil item is no item";
  EXPECT_EQ(Resultado(r).retorno.rcMensagem, "NOME = [JOSE]\r\n");
}

}  // namespace
}  // namespace zandrino::serasa
