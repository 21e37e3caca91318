// The request and answer files of the mall's client, and the split of the
// client's command line.
#include <gtest/gtest.h>

#include <string>

#include "peripherals/ishopp/arquivos_ishopp.h"
#include "peripherals/ishopp/troca_ishopp.h"
#include "platform/base/arquivo_atomico.h"
#include "platform/base/erro.h"
#include "platform/tef/protocolo_tef.h"

namespace zandrino {
namespace {

TEST(ArquivosIshopp, DocumentRemovesPunctuationButKeepsTheCharacterAfterOne) {
  struct Caso {
    const char* nome;
    const char* entrada;
    const char* saida;
  };
  const Caso casos[] = {
      {"CNPJ with dots, slash, hyphen", "12.345.678/0001-90", "12345678000190"},
      {"CPF", "123.456.789-09", "12345678909"},
      {"digits only", "12345678909", "12345678909"},
      {"parentheses", "(11) 987", "11 987"},
      {"comma right after a parenthesis stays", "(11),987", "11,987"},
      {"two marks in a row: the second stays", "12..3", "12.3"},
      {"mark at the end", "123-", "123"},
      {"empty", "", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    EXPECT_EQ(DocumentoIshopp(c.entrada), c.saida);
  }
}

TEST(ArquivosIshopp, AmountsDatesAndPadding) {
  struct Caso {
    const char* nome;
    int64_t centavos;
    const char* texto;
  };
  const Caso casos[] = {
      {"whole and tenths", 123450, "123450"}, {"zero", 0, "000"},          {"cents only", 7, "007"},
      {"tens of cents", 30, "030"},           {"a refund", -1250, "-1250"}, {"large", 123456789012, "123456789012"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    EXPECT_EQ(ValorIshopp(Dinheiro::DeCentavos(c.centavos)), c.texto);
  }
  EXPECT_EQ(DataIshopp(TDataHora::DeComponentes(2026, 1, 5, 23, 59)), "05012026");
  EXPECT_EQ(ZerosAEsquerda("12", 4), "0012");
  EXPECT_EQ(ZerosAEsquerda("123456", 4), "123456");
  EXPECT_EQ(ZerosAEsquerda("", 4), "0000");
  EXPECT_EQ(BrancosADireita("Ana", 5), "Ana  ");
  EXPECT_EQ(BrancosADireita("Conceição", 8), "Conceiçã");  // characters, not bytes
  EXPECT_EQ(BrancosADireita("ção", 5), "ção  ");
}

TEST(ArquivosIshopp, RequestFilesMatchTheFixtures) {
  TIshopp venda;
  DeJson(LerArquivo(DADOS_ISHOPP "/venda_cheques.json"), venda);
  EXPECT_EQ(Utf8ParaCp1252(RequisicaoVenda(venda)), LerArquivo(DADOS_ISHOPP "/venda_cheques.env"));
  TIshopp exclusao;
  DeJson(LerArquivo(DADOS_ISHOPP "/exclusao.json"), exclusao);
  EXPECT_EQ(Utf8ParaCp1252(RequisicaoExclusaoVenda(exclusao)), LerArquivo(DADOS_ISHOPP "/exclusao.env"));
  EXPECT_EQ(Utf8ParaCp1252(RequisicaoConsultaCliente("12.345.678/0001-90")), LerArquivo(DADOS_ISHOPP "/cliente.env"));
}

TEST(ArquivosIshopp, CustomerAnswer) {
  const auto r = LerRetornoCliente(
      "00-01 = 00\r\n00-02 = \r\n16-00 = 0123\r\n17-00 = 004567\r\n18-00 = 30\r\n19-00 = 1500,00\r\n"
      "21-00 = Sem restrição\r\n21-01 =   Cheque devolvido  \r\n");
  EXPECT_EQ(r.FAgencia, "0123");
  EXPECT_EQ(r.FCheque, "004567");
  EXPECT_EQ(r.FPrazo, "30");
  EXPECT_EQ(r.FLimite, "1500,00");
  EXPECT_EQ(r.FRestrCompra, "Cheque devolvido");
  EXPECT_EQ(r.FCodErro, "00");
  EXPECT_EQ(r.FMsgErro, "");
  EXPECT_EQ(r.FRetorno,
            "00-01 = 0000-02 = 16-00 = 012317-00 = 00456718-00 = 3019-00 = 1500,0021-00 = Sem restrição"
            "21-01 =   Cheque devolvido  ");
}

TEST(ArquivosIshopp, MalformedAnswersNeverFail) {
  struct Caso {
    const char* nome;
    const char* texto;
  };
  const Caso casos[] = {
      {"empty", ""},
      {"short lines", "0\n00-01\n00-01 =\n16-00 = \n"},
      {"no line break at the end", "01-00 = 77"},
      {"binary", "\xff\xfe\x00\x01"},
      {"LF only", "00-01 = OK\n01-00 = 9\n"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    EXPECT_NO_THROW(LerRetornoCliente(c.texto));
    EXPECT_NO_THROW(LerRetornoVenda(c.texto));
  }
  EXPECT_EQ(LerRetornoVenda("01-00 = 77").integracao, "77");
  EXPECT_EQ(LerRetornoVenda("00-01 = OK\n01-00 = 9\n").status, "OK");
}

TEST(ArquivosIshopp, ClientCommandSplitsIntoArgvWithoutAShell) {
  struct Caso {
    const char* nome;
    const char* comando;
    std::vector<std::string> argv;
  };
  const Caso casos[] = {
      {"default", "java -jar iShoppClient.jar", {"java", "-jar", "iShoppClient.jar"}},
      {"blanks and tabs", "  java\t -jar  x.jar ", {"java", "-jar", "x.jar"}},
      {"double quotes keep blanks", "\"/opt/java 17/bin/java\" -jar a.jar", {"/opt/java 17/bin/java", "-jar", "a.jar"}},
      {"single quotes keep everything", "run '$(rm -rf /);x' y", {"run", "$(rm -rf /);x", "y"}},
      {"escaped quote inside double quotes", "a \"b\\\"c\"", {"a", "b\"c"}},
      {"backslash outside quotes", "a b\\ c", {"a", "b c"}},
      {"empty quotes are a word", "a \"\"", {"a", ""}},
      {"shell characters are plain text", "a;b|c&&d", {"a;b|c&&d"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    EXPECT_EQ(DividirComando(c.comando), c.argv);
  }
  EXPECT_THROW(DividirComando("java \"-jar x"), EZandrino);
  EXPECT_THROW(DividirComando("java '-jar x"), EZandrino);
  EXPECT_THROW(DividirComando("  \t "), EZandrino);
}

}  // namespace
}  // namespace zandrino
