// The pending sale journal: one short line per step, a line cut by a crash
// ignored, and the whole record again when the sale is cancelled.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/integration/diario_json.h"
#include "host/integration/pendentes.h"
#include "pasta_programa.h"
#include "platform/base/arquivo_atomico.h"
#include "platform/base/erro.h"

namespace zandrino {
namespace {

namespace fs = std::filesystem;
using teste::PastaPrograma;

// LerDiario rebuilds the sale by replaying the lines over the first one: "=" replaces the value of
// a key, "+" appends to a list, and "marca" records a step without touching the record. The mark
// is placed between two item lines, so a mark must not stop the replay of what follows it.
TEST(DiarioJson, RecordChangesAndMarksReadBackInOrder) {
  PastaPrograma programa;
  const std::string arquivo = CaminhoPendente(42);
  IniciarDiario(arquivo, nlohmann::ordered_json::parse(R"({"codVenda":42,"nrCupom":"","itens":[]})"));
  AnexarDiario(arquivo, {{"=", "nrCupom"}, {"valor", "000007"}});
  AnexarDiario(arquivo, {{"+", "itens"}, {"valor", {{"codITVenda", 1}}}});
  AnexarDiario(arquivo, {{"marca", "fechado"}});
  AnexarDiario(arquivo, {{"+", "itens"}, {"valor", {{"codITVenda", 2}}}});
  auto diario = LerDiario(arquivo);
  // Comparing the dumped text also fixes the key order: replacing nrCupom must leave it between
  // codVenda and itens.
  EXPECT_EQ(diario.registro.dump(),
            R"({"codVenda":42,"nrCupom":"000007","itens":[{"codITVenda":1},{"codITVenda":2}]})");
  EXPECT_TRUE(diario.Marcado("fechado"));
  EXPECT_FALSE(diario.Marcado("confirmando"));
}

TEST(DiarioJson, BrokenFiles) {
  PastaPrograma programa;
  const std::string arquivo = programa.Caminho() + "diario.json";
  struct Caso {
    const char* nome;
    std::string texto;
    size_t itens;  // -1: raises
  };
  // In the cut case the whole second line still counts, which gives one item, and only the
  // fragment after it is dropped. A first line that lacks just its newline is accepted, but a file
  // with no usable first object raises.
  const Caso casos[] = {
      {"last line cut by a crash", "{\"itens\":[]}\n{\"+\":\"itens\",\"valor\":1}\n{\"+\":\"ite", 1},
      {"older pending file: one record", "{\"itens\":[1,2,3]}\n", 3},
      {"record without a newline", "{\"itens\":[1]}", 1},
      {"first line not a record", "[1,2]\n", size_t(-1)},
      {"empty", "", size_t(-1)},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    GravarArquivoAtomico(arquivo, caso.texto);
    if (caso.itens == size_t(-1)) {
      EXPECT_THROW(LerDiario(arquivo), EZandrino);
      continue;
    }
    EXPECT_EQ(LerDiario(arquivo).registro["itens"].size(), caso.itens);
  }
}

TEST(DiarioJson, CancellingOneSaleWritesItsWholeRecordAndLeavesTheOthers) {
  PastaPrograma programa;
  IniciarDiario(CaminhoPendente(1), nlohmann::ordered_json::parse(R"({"codVenda":1,"itens":[]})"));
  AnexarDiario(CaminhoPendente(1), {{"+", "itens"}, {"valor", {{"codITVenda", 9}}}});
  // The mark must not appear in the cancelled record below, which holds sale data only.
  AnexarDiario(CaminhoPendente(1), {{"marca", "cancelando"}});
  IniciarDiario(CaminhoPendente(2), nlohmann::ordered_json::parse(R"({"codVenda":2,"itens":[]})"));
  auto canceladas = CancelaPendente(1);
  ASSERT_EQ(canceladas.size(), 1u);
  // The first line and the appended item are folded into one line, so the cancelled file can be
  // read without replaying anything.
  EXPECT_EQ(LerArquivo(canceladas[0]), "{\"codVenda\":1,\"itens\":[{\"codITVenda\":9}]}\n");
  EXPECT_FALSE(fs::exists(CaminhoPendente(1)));
  EXPECT_TRUE(fs::exists(CaminhoPendente(2)));
}

}  // namespace
}  // namespace zandrino
