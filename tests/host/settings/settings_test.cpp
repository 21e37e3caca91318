#include "host/settings/settings.h"

#include <filesystem>

#include "pasta_programa.h"
#include "platform/base/arquivo_atomico.h"
#include "platform/base/erro.h"

namespace zandrino {
namespace {

namespace fs = std::filesystem;

using SettingsTest = PastaProgramaTest;

TEST_F(SettingsTest, FilesAreFoundInTheProgramFolder) {
  EXPECT_EQ(CaminhoIni(), Caminho("zandrino.ini"));
  EXPECT_EQ(CaminhoQuelmarIni(), Caminho("quelmar.ini"));

  fs::create_directories(pasta_ / "Paf");
  GravarIni("Laudo", "Numero", "0042", "Paf\\paf.ini");
  EXPECT_EQ(LerArquivo(Caminho("Paf/paf.ini")), "[Laudo]\nNumero=0042\n");
  EXPECT_EQ(LerIni("LAUDO", "numero", "Paf/paf.ini", ""), "0042");

  std::string absoluto = Caminho("CFE123.ini");
  GravarIni("SAT", "Modelo", "1", absoluto);
  EXPECT_EQ(LerIni("SAT", "Modelo", "CFE123.ini", ""), "1");
}

TEST_F(SettingsTest, KeysMatchWithoutCaseAndMissingOnesReadTheDefault) {
  EXPECT_EQ(LerIni("Servidor", "porta", CaminhoIni(), "211"), "211");
  GravarIni("SERVIDOR", "PORTA", "10004", CaminhoIni());
  EXPECT_EQ(LerIni("Servidor", "porta", CaminhoIni(), "211"), "10004");
  GravarIni("servidor", "Porta", "10005", CaminhoIni());
  EXPECT_EQ(LerArquivo(CaminhoIni()),
            "[DATADOG]\nURL=http://127.0.0.1:9/\n[SERVIDOR]\nPORTA=10005\n");
  EXPECT_EQ(LerIni("Servidor", "porta", "outro.ini", "211"), "211");
}

TEST_F(SettingsTest, ReadFailuresGiveTheDefaultWriteFailuresRaise) {
  fs::create_directory(Caminho("pasta.ini"));
  EXPECT_EQ(LerIni("A", "x", "pasta.ini", "padrao"), "padrao");
  EXPECT_EQ(LerIni("A", "x", "", "padrao"), "padrao");
  EXPECT_THROW(GravarIni("A", "x", "1", "pasta.ini"), EZandrino);
  EXPECT_THROW(GravarIni("A", "x", "1", "sem_pasta/a.ini"), EZandrino);
  EXPECT_THROW(GravarIni("A", "x", "1", ""), EZandrino);
}

}  // namespace
}  // namespace zandrino
