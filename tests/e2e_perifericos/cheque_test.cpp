// /cheque/imprimircheque on the real service.
#include <gtest/gtest.h>

#include "servico_teste.h"

namespace zandrino::teste {
namespace {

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
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
    EXPECT_EQ(r->body, c.resposta);
  }
}

}  // namespace
}  // namespace zandrino::teste
