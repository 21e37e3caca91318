#include <gtest/gtest.h>

#include <random>

#include "platform/sat/codigos_sat.h"
#include "platform/sat/resposta_sat.h"

namespace zandrino {
namespace {

struct Caso {
  const char* nome;
  const char* texto;
  FuncaoSAT funcao;
  int sessao;
  int retorno;
  int erro;  // -1: no CCCC
  const char* mensagem;
  size_t dados;
};

TEST(RespostaSAT, TabelaDeRespostas) {
  const Caso casos[] = {
      {"consulta", "123004|08000|SAT em Operação|999|Mensagem da SEFAZ", FuncaoSAT::ConsultarSAT, 123004, 8000, -1,
       "SAT em Operação", 0},
      {"venda com CCCC", "111111|06000|0000|Emitido com sucesso|||QkFTRTY0|20250101120000|CFe351|2.00||QR",
       FuncaoSAT::EnviarDadosVenda, 111111, 6000, 0, "Emitido com sucesso", 6},
      {"venda com campo a mais", "111111|06000|0000|Emitido|||B64|20250101120000|CFe351|2.00||QR|extra",
       FuncaoSAT::EnviarDadosVenda, 111111, 6000, 0, "Emitido", 7},
      {"erro de 5 campos", "123456|06001|Código de ativação inválido||", FuncaoSAT::EnviarDadosVenda, 123456, 6001, -1,
       "Código de ativação inválido", 0},
      {"erro de 6 campos", "447626|06010|1999|Erro desconhecido||", FuncaoSAT::EnviarDadosVenda, 447626, 6010, 1999,
       "Erro desconhecido", 0},
      {"alerta em 6000", "200000|06000|1234|Emitido||||B64|20250101|CFe35|1.00||QR", FuncaoSAT::EnviarDadosVenda,
       200000, 6000, 1234, "Emitido", 7},
      {"status", "1|10000|Resposta com Sucesso.|||900004019|DHCP", FuncaoSAT::ConsultarStatusOperacional, 1, 10000,
       -1, "Resposta com Sucesso.", 2},
      {"ocupado", "5|08098|SAT em processamento. Tente novamente.||", FuncaoSAT::ConsultarSAT, 5, 8098, -1,
       "SAT em processamento. Tente novamente.", 0},
      {"sessao de venda por consulta", "654321|06000|0000|Emitido|||B64|T|CFe1|1.00||QR",
       FuncaoSAT::ConsultarNumeroSessao, 654321, 6000, 0, "Emitido", 6},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    auto r = AnalisarRespostaSAT(c.texto, c.funcao);
    EXPECT_EQ(r.numeroSessao, c.sessao);
    EXPECT_EQ(r.codigoRetorno, c.retorno);
    EXPECT_EQ(r.codigoErro.value_or(-1), c.erro);
    EXPECT_EQ(r.mensagem, c.mensagem);
    EXPECT_EQ(r.dados.size(), c.dados);
  }
}

TEST(RespostaSAT, DadosDaVendaPorNome) {
  auto r = AnalisarRespostaSAT("111111|06000|0000|Emitido|||B64|20250101120000|CFe351|2.00|12345678909|QR",
                               FuncaoSAT::EnviarDadosVenda);
  auto d = DadosCFe(r);
  EXPECT_EQ(d.arquivoCFeBase64, "B64");
  EXPECT_EQ(d.timeStamp, "20250101120000");
  EXPECT_EQ(d.chaveConsulta, "CFe351");
  EXPECT_EQ(d.valorTotalCFe, "2.00");
  EXPECT_EQ(d.cpfCnpjValue, "12345678909");
  EXPECT_EQ(d.assinaturaQRCODE, "QR");
}

TEST(RespostaSAT, RespostasIlegiveisNaoTemRetorno) {
  for (const char* texto : {"", "Resposta sem nenhum separador", "abc|def|ghi", "1|6000|x", "1|0600X|x||", "|||||"}) {
    SCOPED_TRACE(texto);
    auto r = AnalisarRespostaSAT(texto, FuncaoSAT::EnviarDadosVenda);
    EXPECT_FALSE(r.TemRetorno());
  }
}

TEST(RespostaSAT, TextoQualquerNaoDerruba) {
  std::mt19937 g(42);
  for (int i = 0; i < 2000; ++i) {
    std::string texto(g() % 64, ' ');
    for (auto& c : texto) c = "0123456789|ab\xc3\xa7\r\n"[g() % 17];
    auto r = AnalisarRespostaSAT(texto, FuncaoSAT::EnviarDadosVenda);
    (void)DadosCFe(r);
    (void)StatusOperacional(r);
  }
}

TEST(CodigosSAT, TextosDasTabelas) {
  EXPECT_EQ(TextoCodigoRetorno(6000), "Emitido com sucesso + conteúdo notas");
  EXPECT_EQ(TextoCodigoRetorno(8098), "SAT em processamento. Tente novamente.");
  EXPECT_EQ(TextoCodigoRetorno(7002), "Cupom inválido");
  EXPECT_EQ(TextoCodigoRejeicao(1465), "Rejeição: Valor Unitário do item (N) inválido.");
  EXPECT_EQ(TextoCodigoStatus(465), "Rejeição: Valor Unitário do item (N) inválido.");
  EXPECT_EQ(TextoCodigoRetorno(55555), "Código de retorno desconhecido");
}

}  // namespace
}  // namespace zandrino
