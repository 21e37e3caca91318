// The SCPC report's layout rules and the document conversion, on answers
// built in memory (the full reports are compared with fixtures end to end).
#include "bureaus/scpc/relatorio_scpc.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "bureaus/scpc/controller_boavista_scpc.h"
#include "platform/base/erro.h"

namespace zandrino::scpc {
namespace {

std::vector<std::string> Linhas(const std::string& texto) {
  std::vector<std::string> linhas;
  std::size_t inicio = 0;
  for (std::size_t fim; (fim = texto.find("\r\n", inicio)) != std::string::npos; inicio = fim + 2)
    linhas.push_back(texto.substr(inicio, fim - inicio));
  linhas.push_back(texto.substr(inicio));
  return linhas;
}

bool Tem(const std::vector<std::string>& linhas, const std::string& linha) {
  return std::find(linhas.begin(), linhas.end(), linha) != linhas.end();
}

TEST(RelatorioSCPC, TwelveEntriesAreNumbered01To09Then10) {
  Resposta2 resposta;
  resposta.FSPCLocal.emplace().FInformacoesCadastrais.resize(12);
  const auto linhas = Linhas(RelatorioSCPC(resposta));
  EXPECT_EQ(linhas.front(), "") << "without the identification the report begins with a blank line";
  for (const char* titulo : {"::::: INFORMAÇÃO CADASTRAL 01 :::::", "::::: INFORMAÇÃO CADASTRAL 09 :::::",
                             "::::: INFORMAÇÃO CADASTRAL 10 :::::", "::::: INFORMAÇÃO CADASTRAL 12 :::::"})
    EXPECT_TRUE(Tem(linhas, titulo)) << titulo;
  EXPECT_FALSE(Tem(linhas, "::::: INFORMAÇÃO CADASTRAL 13 :::::"));
}

TEST(RelatorioSCPC, CreditRecordLines) {
  struct Caso {
    const char* nome;
    std::string flag;
    std::string observacao;
    std::string compradorFiador;
    bool linhaObservacao;
  } casos[] = {
      {"F is Fiador", "F", "OBS", "Comprador ou fiador: Fiador", true},
      {"lower-case f is Comprador", "f", "OBS", "Comprador ou fiador: Comprador", true},
      {"empty flag is Comprador, empty observation has no line", "", "", "Comprador ou fiador: Comprador", false},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    Resposta2 resposta;
    auto& credito = resposta.FSPCLocal.emplace().FCredito.emplace();
    credito.FStatus = StatusConsultaEnum::Consta;
    RegistroCredito& registro = credito.FRegistros.emplace_back();
    registro.FFlagCompradorFiador = caso.flag;
    registro.FObservacao = caso.observacao;
    const auto linhas = Linhas(RelatorioSCPC(resposta));
    EXPECT_TRUE(Tem(linhas, caso.compradorFiador));
    EXPECT_EQ(Tem(linhas, "Observação: OBS"), caso.linhaObservacao);
    EXPECT_EQ(linhas.back(), std::string(50, '-')) << "the closing separator is always there";
    EXPECT_TRUE(Tem(linhas, "Código do associado: 0")) << "integer fields are always written";
  }
}

TEST(RelatorioSCPC, NothingOnRecordIsBlankLinesAndTwoStatusLines) {
  Resposta2 resposta;
  resposta.FSPCLocal.emplace().FCredito.emplace();
  resposta.FSPCLocal->FCheque.emplace();
  EXPECT_EQ(RelatorioSCPC(resposta),
            "\r\n\r\nSTATUS DE CRÉDITO: NADA CONSTA\r\n\r\n\r\n\r\nSTATUS DE CHEQUE: NADA CONSTA\r\n\r\n");
}

TEST(DocumentoCDL, Conversions) {
  struct Caso {
    const char* texto;
    int64_t valor;  // -1: refused
  } casos[] = {
      {"23.285.089/0001-85", 23285089000185}, {"012.345.678-90", 1234567890}, {"12345678909", 12345678909},
      {"123 456", -1}, {"12A", -1}, {"", -1}, {"./-", -1}, {"99999999999999999999", -1}, {"+5", -1},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.texto);
    if (caso.valor >= 0) {
      EXPECT_EQ(DocumentoCDL(caso.texto), caso.valor);
    } else {
      EXPECT_THROW(DocumentoCDL(caso.texto), EZandrino);
    }
  }
}

}  // namespace
}  // namespace zandrino::scpc
