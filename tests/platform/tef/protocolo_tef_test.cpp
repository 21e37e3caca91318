#include "platform/tef/protocolo_tef.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "platform/base/erro.h"

namespace zandrino {
namespace {

// An approved CRT answer as TEF Dial managers write it (Windows-1252, CR LF,
// quoted receipt lines with significant blanks).
std::string RespostaAprovada() {
  return std::string(
      "000-000 = CRT\r\n001-000 = 4321\r\n002-000 = 000123\r\n003-000 = 1050\r\n"
      "009-000 = 0\r\n010-000 = REDECARD\r\n012-000 = 998877\r\n013-000 = A12345\r\n"
      "018-000 = 3\r\n027-000 = 19988770\r\n028-000 = 4\r\n"
      "029-001 = \"   MASTERCARD   \"\r\n029-002 = \"VIA CLIENTE\"\r\n"
      "029-003 = \"   MASTERCARD   \"\r\n029-004 = \"VIA ESTABELECIMENTO\"\r\n"
      "030-000 = TRANSA\xC7\xC3O APROVADA\r\n040-000 = MASTERCARD\r\n"
      "712-000 = 2\r\n713-001 = \"   MASTERCARD   \"\r\n713-002 = \"VIA CLIENTE\"\r\n"
      "714-000 = 2\r\n715-001 = \"   MASTERCARD   \"\r\n715-002 = \"VIA ESTABELECIMENTO\"\r\n"
      "999-999 = 0\r\n");
}

TEST(ProtocoloTEF, LeRespostaAprovadaComViasDiferenciadas) {
  RespostaGerenciador resposta{ArquivoTEF::Decodificar(RespostaAprovada())};
  EXPECT_TRUE(resposta.Aprovada());
  EXPECT_EQ(resposta.Identificacao(), 4321);
  EXPECT_EQ(resposta.Valor(), Dinheiro::DeCentavos(1050));
  EXPECT_EQ(resposta.Rede(), "REDECARD");
  EXPECT_EQ(resposta.NSU(), "998877");
  EXPECT_EQ(resposta.Bandeira(), "MASTERCARD");
  EXPECT_EQ(resposta.QtdeParcelas(), 3);
  EXPECT_EQ(resposta.Finalizacao(), "19988770");
  EXPECT_EQ(resposta.MensagemOperador(), "TRANSAÇÃO APROVADA");
  EXPECT_EQ(resposta.QtdeLinhasPrimeiraVia(), 2);
  EXPECT_EQ(resposta.LinhasComprovante().size(), 4u);
  EXPECT_EQ(resposta.LinhasPrimeiraVia(),
            (std::vector<std::string>{"   MASTERCARD   ", "VIA CLIENTE"}));
  EXPECT_EQ(resposta.LinhasSegundaVia()[1], "VIA ESTABELECIMENTO");
}

TEST(ProtocoloTEF, SemViasDiferenciadasAsDuasViasSaoOComprovanteInteiro) {
  auto arquivo = ArquivoTEF::DecodificarTexto(
      "000-000 = ADM\n001-000 = 1\n009-000 = 0\n028-000 = 3\n029-001 = \"A\"\n029-003 = \"C\"\n"
      "999-999 = 0\n");
  RespostaGerenciador resposta{arquivo};
  // A counter larger than the lines sent gives blank lines, never garbage.
  EXPECT_EQ(resposta.LinhasPrimeiraVia(), (std::vector<std::string>{"A", "", "C"}));
  EXPECT_EQ(resposta.LinhasSegundaVia(), resposta.LinhasPrimeiraVia());
  EXPECT_EQ(resposta.QtdeLinhasPrimeiraVia(), -1);
}

TEST(ProtocoloTEF, GravarELerDeNovoDaOMesmoArquivo) {
  IdentificacaoAutomacao automacao{"VENTORO", "1.0", "", "QUELMAR SISTEMAS", 8};
  auto pedido = MontarCRT(77, Dinheiro::DeCentavos(123457), "000045", 0, automacao);
  pedido.Definir("029-001", "  linha com brancos  ");
  pedido.Definir("030-000", "Operação não efetuada – tente já");
  std::string bytes = pedido.Bytes();
  // Windows-1252 on disk: "ç" is one byte, the en dash is 0x96.
  EXPECT_NE(bytes.find("Opera\xE7\xE3o"), std::string::npos);
  EXPECT_NE(bytes.find('\x96'), std::string::npos);
  EXPECT_NE(bytes.find("003-000 = 123457\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("029-001 = \"  linha com brancos  \""), std::string::npos);
  EXPECT_EQ(bytes.substr(bytes.size() - 13), "999-999 = 0\r\n");

  auto lido = ArquivoTEF::Decodificar(bytes);
  ASSERT_EQ(lido.Campos().size(), pedido.Campos().size());
  for (size_t i = 0; i < lido.Campos().size(); ++i) {
    SCOPED_TRACE(pedido.Campos()[i].chave);
    EXPECT_EQ(lido.Campos()[i].chave, pedido.Campos()[i].chave);
    EXPECT_EQ(lido.Campos()[i].valor, pedido.Campos()[i].valor);
  }
}

TEST(ProtocoloTEF, ValorComQuebraDeLinhaNaoCriaCampos) {
  ArquivoTEF pedido;
  pedido.Definir("000-000", "CRT");
  pedido.Definir("002-000", "12\r\n003-000 = 1\n999-999 = 0");
  auto lido = ArquivoTEF::Decodificar(pedido.Bytes());
  EXPECT_FALSE(lido.Contem("003-000"));
  EXPECT_EQ(lido.Campos().size(), 2u);
}

TEST(ProtocoloTEF, VariacoesAceitas) {
  struct Caso {
    const char* nome;
    std::string texto;
    std::string chave;
    std::string valor;
  };
  const Caso casos[] = {
      {"so LF", "000-000 = CRT\n009-000 = 0\n999-999 = 0\n", "009-000", "0"},
      {"sem espacos", "000-000=CRT\r\n009-000=5\r\n999-999=0", "009-000", "5"},
      {"brancos extras", "000-000   =   ATV  \r\n999-999 = 0\r\n", "000-000", "ATV"},
      {"linhas vazias", "\r\n000-000 = CNF\r\n\r\n999-999 = 0\r\n\r\n", "000-000", "CNF"},
      {"valor vazio", "000-000 = CRT\r\n002-000 =\r\n999-999 = 0\r\n", "002-000", ""},
      {"campo repetido vale o ultimo", "009-000 = 5\r\n009-000 = 0\r\n999-999 = 0\r\n", "009-000",
       "0"},
      {"lixo depois do fim", "000-000 = CRT\r\n999-999 = 0\r\nqualquer coisa\r\n", "000-000", "CRT"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    auto arquivo = ArquivoTEF::Decodificar(caso.texto);
    EXPECT_EQ(arquivo.Valor(caso.chave), caso.valor);
  }
}

TEST(ProtocoloTEF, ArquivosMalformadosSaoRecusadosComALinha) {
  struct Caso {
    const char* nome;
    std::string texto;
    std::string trecho;
  };
  const Caso casos[] = {
      {"vazio", "", "incompleto"},
      {"sem trailer", "000-000 = CRT\r\n001-000 = 1\r\n", "incompleto"},
      {"sem igual", "000-000 = CRT\r\n001-000 1\r\n999-999 = 0\r\n", "linha 2"},
      {"codigo torto", "000-000 = CRT\r\n01-0000 = 1\r\n999-999 = 0\r\n", "linha 2"},
      {"texto solto", "COMPROVANTE\r\n999-999 = 0\r\n", "linha 1"},
      {"binario", std::string("000-000 = CRT\r\n\x01\x02\xff\r\n", 20), "linha 2"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    try {
      ArquivoTEF::Decodificar(caso.texto);
      ADD_FAILURE() << "aceitou";
    } catch (const EZandrino& erro) {
      EXPECT_NE(std::string(erro.what()).find(caso.trecho), std::string::npos) << erro.what();
    }
  }
}

TEST(ProtocoloTEF, EntradaPartidaEmPontosAleatorios) {
  const std::string inteiro = RespostaAprovada();
  const auto esperado = ArquivoTEF::Decodificar(inteiro);
  std::mt19937 sorteio(20240611);
  for (int rodada = 0; rodada < 300; ++rodada) {
    SCOPED_TRACE(rodada);
    LeitorArquivoTEF leitor;
    size_t posicao = 0;
    while (posicao < inteiro.size()) {
      size_t tamanho = std::uniform_int_distribution<size_t>(1, 12)(sorteio);
      tamanho = std::min(tamanho, inteiro.size() - posicao);
      // Not complete while the trailer's line end has not arrived.
      EXPECT_FALSE(leitor.Completo());
      leitor.Alimentar(inteiro.substr(posicao, tamanho));
      posicao += tamanho;
    }
    ASSERT_TRUE(leitor.Completo());
    ASSERT_EQ(leitor.Arquivo().Campos().size(), esperado.Campos().size());
    for (size_t i = 0; i < esperado.Campos().size(); ++i)
      EXPECT_EQ(leitor.Arquivo().Campos()[i].valor, esperado.Campos()[i].valor);
  }
}

TEST(ProtocoloTEF, AprovacaoValoresEConversoes) {
  struct Caso {
    const char* status;
    bool aprovada;
  };
  for (const auto& caso : {Caso{"0", true}, Caso{" 0 ", true}, Caso{"00", false}, Caso{"FF", false},
                           Caso{"5", false}, Caso{"", false}}) {
    SCOPED_TRACE(caso.status);
    ArquivoTEF arquivo;
    arquivo.Definir("009-000", caso.status);
    EXPECT_EQ(RespostaGerenciador{arquivo}.Aprovada(), caso.aprovada);
  }
  EXPECT_FALSE(RespostaGerenciador{}.Aprovada());
  EXPECT_EQ(ValorEmCentavos(Dinheiro::DeCentavos(30)), "30");
  EXPECT_EQ(ValorEmCentavos(Dinheiro::DeCentavos(2000)), "2000");
  EXPECT_EQ(CentavosParaValor("12345"), Dinheiro::DeCentavos(12345));
  EXPECT_EQ(CentavosParaValor(" 0042 "), Dinheiro::DeCentavos(42));
  EXPECT_EQ(CentavosParaValor("12,34"), Dinheiro{});
  EXPECT_EQ(CentavosParaValor("12.34"), Dinheiro{});
  EXPECT_EQ(Utf8ParaCp1252("a\xC3"), "a?");         // cut inside a character
  EXPECT_EQ(Utf8ParaCp1252("\xE2\x82\xAC"), "\x80");  // euro sign
  EXPECT_EQ(Utf8ParaCp1252("\xF0\x9F\x98\x80"), "?");
  EXPECT_EQ(Cp1252ParaUtf8("\x81"), "?");
}

// A card sale's amount the manager cannot receive is refused while the
// request is built, so nothing reaches the manager.
TEST(ProtocoloTEF, ValorDaVendaQueNaoCabeEmCentavosERecusado) {
  IdentificacaoAutomacao automacao{"VENTORO", "1.0", "", "QUELMAR SISTEMAS", 0};
  struct Caso {
    const char* nome;
    int64_t valor;  // cents
    const char* centavos;  // nullptr: refused
  };
  const Caso casos[] = {
      {"one cent", 1, "1"},
      {"a usual sale", 123456, "123456"},
      {"the largest the field takes", 999999999999, "999999999999"},
      {"zero", 0, nullptr},
      {"negative", -1000, nullptr},
      {"beyond 12 digits", 1000000000000, nullptr},
      {"the largest amount there is", std::numeric_limits<int64_t>::max(), nullptr},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    if (caso.centavos) {
      EXPECT_EQ(MontarCRT(1, Dinheiro::DeCentavos(caso.valor), "", 0, automacao).Valor("003-000"), caso.centavos);
      EXPECT_NO_THROW(ValidarValorTEF(Dinheiro::DeCentavos(caso.valor)));
      continue;
    }
    try {
      MontarCRT(1, Dinheiro::DeCentavos(caso.valor), "", 0, automacao);
      ADD_FAILURE() << "aceito";
    } catch (const EZandrino& erro) {
      EXPECT_EQ(std::string(erro.what()).rfind("Valor da transação TEF inválido: ", 0), 0u) << erro.what();
    }
    EXPECT_THROW(ValidarValorTEF(Dinheiro::DeCentavos(caso.valor)), EZandrino);
  }
  // A cancellation may name no value, but never one that does not fit.
  EXPECT_EQ(MontarCNC(1, "REDE", "1", "01012026", "101010", Dinheiro{}, automacao).Valor("003-000"), "0");
  EXPECT_THROW(MontarCNC(1, "REDE", "1", "01012026", "101010", Dinheiro::DeCentavos(kMaximoCentavosTEF + 1),
                         automacao),
               EZandrino);
  EXPECT_THROW(MontarCNC(1, "REDE", "1", "01012026", "101010", Dinheiro::DeCentavos(-1), automacao), EZandrino);
}

}  // namespace
}  // namespace zandrino
