/*
 * Checks tax-number validation, digit clean-up and formatting, the text filter, list lookup, MD5
 * and Base64 against literal expected results. Each test walks a table of cases, and SCOPED_TRACE
 * puts the case's label in any failure, so a new case is normally just a new row. The functions
 * are called with values and their results compared directly; no state passes from one test to
 * another. Accented input is compared as UTF-8 bytes, so the encoding of the source text matters.
 */
#include <gtest/gtest.h>

#include "host/integration/documentos.h"
#include "host/integration/texto.h"

namespace zandrino {
namespace {

// Shared by the three validator tests; nome is only the label shown when a case fails.
struct CasoValidacao {
  const char* nome;
  std::string entrada;
  bool esperado;
};

TEST(ValidaCPF, DigitosVerificadoresEEntradasRecusadas) {
  // For 529982247 the weights 10 down to 2 give 295, and 295 mod 11 is 9, so the first check digit
  // is 11 - 9 = 2; with that digit added, weights 11 down to 2 give 347, remainder 6, second digit
  // 5. For 123456789 the sum is 210, remainder 1, and the resulting 10 is written as 0. Repeated
  // digits satisfy this arithmetic, so their refusal needs a separate test.
  const CasoValidacao casos[] = {
      {"válido", "52998224725", true},
      {"válido pontuado", "529.982.247-25", true},
      {"válido com zero calculado", "12345678909", true},
      {"onze três passam (só 0, 1, 2 e 9 repetidos são recusados antes)", "33333333333", true},
      {"onze quatros também", "44444444444", true},
      {"onze zeros", "00000000000", false},
      {"onze uns", "11111111111", false},
      {"onze dois", "22222222222", false},
      {"onze noves", "99999999999", false},
      {"máscara vazia", "   .   .   -  ", false},
      {"vazio", "", false},
      {"dígito errado", "52998224724", false},
      {"curto", "5299822472", false},
      {"longo", "529982247250", false},
      {"letras de ISENTO no meio", "5299822I725", false},
      {"ISENTO", "ISENTO", false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    EXPECT_EQ(ValidaCPF(caso.entrada), caso.esperado);
  }
}

TEST(ValidaCNPJ, DigitosVerificadoresEEntradasRecusadas) {
  // For 112223330001 the weights 5 to 2 and then 9 to 2 give 102, remainder 3, so the first digit
  // is 8; the second sum is 120, remainder 10, so the digit is 1.
  const CasoValidacao casos[] = {
      {"válido", "11222333000181", true},
      {"válido pontuado", "11.222.333/0001-81", true},
      {"dígito errado", "11222333000182", false},
      {"quatorze zeros", "00000000000000", false},
      {"máscara vazia", "  .   .   /    -", false},
      {"vazio", "", false},
      {"curto", "1122233300018", false},
      {"CPF válido não é CNPJ", "52998224725", false},
      {"texto", "ISENTO", false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    EXPECT_EQ(ValidaCNPJ(caso.entrada), caso.esperado);
  }
}

TEST(ValidaCPFCNPJ, EscolhePeloTamanhoDaEntradaOriginal) {
  // The choice is made on the length before punctuation is removed: 529.982.247-25 has 14
  // characters, goes to the CNPJ check and fails there with its 11 digits, although ValidaCPF
  // accepts the same text.
  const CasoValidacao casos[] = {
      {"CPF de 11 caracteres", "52998224725", true},
      {"CPF pontuado tem 14 caracteres e vai ao teste de CNPJ", "529.982.247-25", false},
      {"CNPJ", "11222333000181", true},
      {"CNPJ pontuado", "11.222.333/0001-81", true},
      {"vazio", "", false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    EXPECT_EQ(ValidaCPFCNPJ(caso.entrada), caso.esperado);
  }
}

TEST(Documentos, LimpezaEFormatacao) {
  struct Caso {
    const char* nome;
    std::string obtido;
    std::string esperado;
  };
  const Caso casos[] = {
      {"IE isenta guarda as letras de ISENTO", SomenteNumeros("IE: ISENTO"), "IEISENTO"},
      {"minúsculas não são ISENTO", SomenteNumeros("isento 12-3"), "123"},
      {"ApenasDigitos", ApenasDigitos("IE: 12.345-X"), "12345"},
      {"CompletaZeros", CompletaZeros("42", 5), "00042"},
      {"CompletaZeros já longo", CompletaZeros("123456", 3), "123456"},
      {"FormataCNPJ", FormataCNPJ("11222333000181"), "11.222.333/0001-81"},
      {"FormataCNPJ já formatado", FormataCNPJ("11.222.333/0001-81"), "11.222.333/0001-81"},
      {"FormataCNPJ curto completa até 13", FormataCNPJ("181"), "00.000.000/0018-1"},
      {"FormataCNPJ vazio", FormataCNPJ(""), "00.000.000/0000-0"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    EXPECT_EQ(caso.obtido, caso.esperado);
  }
}

TEST(LimpaTexto, MantemOConjuntoPermitidoEmUtf8) {
  struct Caso {
    const char* nome;
    std::string entrada;
    std::string esperado;
  };
  // Accented capitals are removed rather than reduced to their base letter, so PÃO becomes PO.
  // Blanks are joined after symbols are removed; otherwise "A  @#  B" would keep a double gap. In
  // the invalid-bytes case the space after \xc3 must survive, not be swallowed as part of a broken
  // sequence.
  const Caso casos[] = {
      {"maiúscula acentuada sai, & vira E", "ÁGUA & CIA", "GUA E CIA"},
      {"minúsculas acentuadas ficam", "açúcar à vista, PÃO", "açúcar à vista, PO"},
      {"ordinais", "1º andar, 2ª via", "1. andar, 2a via"},
      {"pontuação permitida", "R$ 10,00 (à vista)/un. - ok? sim! a;b:c\\d", "R$ 10,00 (à vista)/un. - ok? sim! a;b:c\\d"},
      {"outros símbolos saem e brancos se juntam", "  A  @#  B\t\n C  ", "A B C"},
      {"bytes inválidos são descartados", std::string("A\xff\xc3 B"), "A B"},
      {"vazio", "", ""},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    EXPECT_EQ(LimpaTexto(caso.entrada), caso.esperado);
  }
}

TEST(Texto, NaListaHashEBase64) {
  // The comparison ignores case but needs the whole word: NFC is not found in a list that has
  // NFCE.
  EXPECT_TRUE(NaLista("nfce", {"NFE", "NFCE"}));
  EXPECT_FALSE(NaLista("NFC", {"NFE", "NFCE"}));
  EXPECT_FALSE(NaLista("x", {}));

  EXPECT_EQ(HashMD5("ok"), "444bcb3a3fcf8389296c49467f27e1d6");
  EXPECT_EQ(HashMD5("ação"), "ce762a2c8073e0b6ad5d9bc99283af67");

  struct Caso {
    std::string texto;
    std::string base64;
  };
  // The accented word fixes the encoding: YcOnw6Nv is the Base64 of its UTF-8 bytes. The last text
  // needs an explicit length of 3, because its first byte is zero and would otherwise end the
  // string at once.
  const Caso casos[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"ação", "YcOnw6Nv"}, {std::string("\0\xff\xfe", 3), "AP/+"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.base64);
    EXPECT_EQ(Base64(caso.texto), caso.base64);
    EXPECT_EQ(DecodificaBase64(caso.base64), caso.texto);
  }
  // MIME text arrives broken into lines.
  EXPECT_EQ(DecodificaBase64("Zm9v\r\nYmFy\n"), "foobar");
}

}  // namespace
}  // namespace zandrino
