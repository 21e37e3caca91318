#include "host/settings/data_file.h"

#include <filesystem>
#include <regex>

#include "host/settings/embaralhador.h"
#include "pasta_programa.h"
#include "platform/base/arquivo_atomico.h"
#include "platform/base/erro.h"

namespace zandrino {
namespace {

namespace fs = std::filesystem;

using DataFileTest = PastaProgramaTest;

TEST_F(DataFileTest, MissingFileFreedWithoutChangesExistsEmptyAfterwards) {
  std::string caminho = Caminho("zandrino.user");
  { TDataFile arquivo(caminho); EXPECT_TRUE(arquivo.Secoes().empty()); }
  ASSERT_TRUE(fs::exists(caminho));
  EXPECT_EQ(LerArquivo(caminho), "\n");
  TDataFile relido(caminho);
  EXPECT_EQ(relido.Texto(), "");
}

TEST_F(DataFileTest, ContentIsKeptScrambledOnOneLine) {
  std::string caminho = Caminho("zandrino.user");
  {
    TDataFile arquivo(caminho);
    arquivo.GravarTexto("firebird192.168.0.10", "ususario", "SYSDBA");
    arquivo.GravarTexto("firebird192.168.0.10", "senha", "masterkey");
    EXPECT_EQ(arquivo.FileName(), caminho);
  }
  std::string conteudo = LerArquivo(caminho);
  EXPECT_TRUE(std::regex_match(conteudo, std::regex("[0-9A-F]+\n"))) << conteudo;
  EXPECT_EQ(Desembaralhar(conteudo.substr(0, conteudo.size() - 1), kEmbaralhadorArquivoDados),
            "[firebird192.168.0.10]\nususario=SYSDBA\nsenha=masterkey");

  TDataFile relido(caminho);
  EXPECT_EQ(relido.LerTexto("FIREBIRD192.168.0.10", "USUSARIO", ""), "SYSDBA");
  EXPECT_EQ(relido.LerTexto("firebird192.168.0.10", "senha", ""), "masterkey");
}

TEST_F(DataFileTest, BlanksAroundTheHexDoNotChangeTheContent) {
  std::string hex = Embaralhar("[a]\nx=1", kEmbaralhadorArquivoDados);
  const std::string variantes[] = {hex, hex + "\n", hex + "\r\n\r\n\r\n", hex + "\n\n  \n",
                                   "\n  " + hex + " \t\n"};
  for (const auto& conteudo : variantes) {
    SCOPED_TRACE(conteudo);
    TDataFile arquivo(Escrever("zandrino.user", conteudo));
    EXPECT_EQ(arquivo.Texto(), "[a]\nx=1\n");
  }
}

TEST_F(DataFileTest, TextThatIsNotHexRaisesAndLeavesTheFile) {
  std::string caminho = Escrever("zandrino.user", "[a]\nx=1\n");
  EXPECT_THROW(TDataFile{caminho}, EZandrino);
  EXPECT_EQ(LerArquivo(caminho), "[a]\nx=1\n");
}

TEST_F(DataFileTest, AFailedWriteOnFreeingGoesToTheLog) {
  auto arquivo = std::make_unique<TDataFile>(Caminho("sem_pasta/zandrino.user"));
  EXPECT_THROW(arquivo->UpdateFile(), EZandrino);
  size_t antes = EntradasLog();
  EXPECT_NO_THROW(arquivo.reset());
  EXPECT_EQ(EntradasLog(), antes + 1);
}

}  // namespace
}  // namespace zandrino
