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

namespace zandrino {
namespace {

TEST_F(SettingsTest, ValuesWithControlCharactersAreRefusedAndTheFileIsLeftAsItWas) {
  GravarIni("ATUALIZADOR", "EMP_UTILIZADA", "12", CaminhoIni());
  const std::string antes = LerArquivo(CaminhoIni());
  struct Caso {
    const char* nome;
    std::string secao, chave, valor;
  };
  const Caso casos[] = {
      {"NUL in the value", "ATUALIZADOR", "EMP_UTILIZADA", std::string("1\0002", 3)},
      {"line break adding a section", "ATUALIZADOR", "EMP_UTILIZADA", "1\n[AUTENTICACAO]\nSENHA=x"},
      {"carriage return", "ATUALIZADOR", "EMP_UTILIZADA", "1\r"},
      {"escape sequence", "ATUALIZADOR", "EMP_UTILIZADA", "\x1b[2J"},
      {"tab", "ATUALIZADOR", "EMP_UTILIZADA", "a\tb"},
      {"DEL", "ATUALIZADOR", "EMP_UTILIZADA", "a\x7f"},
      {"control in the key", "ATUALIZADOR", "EMP\nX", "1"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    try {
      GravarIni(caso.secao, caso.chave, caso.valor, CaminhoIni());
      ADD_FAILURE() << "written";
    } catch (const EZandrino& erro) {
      EXPECT_NE(std::string(erro.what()).find("caractere de controle"), std::string::npos) << erro.what();
    }
    EXPECT_EQ(LerArquivo(CaminhoIni()), antes);
  }
  GravarIni("ATUALIZADOR", "EMP_UTILIZADA", "Loja ação 13", CaminhoIni());
  EXPECT_EQ(LerIni("ATUALIZADOR", "EMP_UTILIZADA", CaminhoIni(), ""), "Loja ação 13");
}

}  // namespace
}  // namespace zandrino
