#include "platform/ini/ini_profile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/base/arquivo_atomico.h"
#include "platform/base/erro.h"

namespace zandrino {
namespace {

namespace fs = std::filesystem;

class IniProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pasta_ = fs::temp_directory_path() /
             ("ini_profile_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(pasta_);
    fs::create_directories(pasta_);
  }
  void TearDown() override { fs::remove_all(pasta_); }

  std::string Arquivo(const std::string& nome, const std::string& conteudo) {
    std::string caminho = (pasta_ / nome).string();
    std::ofstream(caminho, std::ios::binary) << conteudo;
    return caminho;
  }

  fs::path pasta_;
};

const char kExemplo[] =
    "; settings written by hand\n"
    "[Servidor]\n"
    "porta = 10004 \n"
    "  Nome=  \"com aspas\"  \n"
    "Simples='x'\n"
    "Misturada=\"y'\n"
    ";porta=1\n"
    "SemIgual\n"
    "Vazio=\n"
    "\n"
    "[servidor]\n"
    "porta=9999\n"
    "Outra=segunda secao\n"
    "[ API_WEB ]\n"
    "servidor=127.0.0.1:10443\n"
    "Url=http://host/a=b\n";

TEST_F(IniProfileTest, ReadsWithTheProfileRules) {
  std::string lf = Arquivo("lf.ini", kExemplo);
  std::string crlf_texto;
  for (char c : std::string(kExemplo)) crlf_texto += (c == '\n') ? std::string("\r\n") : std::string(1, c);
  std::string crlf = Arquivo("crlf.ini", crlf_texto);
  std::string bom = Arquivo("bom.ini", "\xEF\xBB\xBF" + std::string(kExemplo).substr(26));

  struct Caso {
    const char* nome;
    const char* secao;
    const char* chave;
    const char* esperado;
  };
  const Caso casos[] = {
      {"names ignore case and blanks", "SERVIDOR", "PORTA", "10004"},
      {"leading blanks of a key line", "servidor", "nome", "com aspas"},
      {"single quotes removed", "Servidor", "Simples", "x"},
      {"unmatched quotes kept", "Servidor", "Misturada", "\"y'"},
      {"present but empty is not the default", "Servidor", "Vazio", ""},
      {"line without equals is no key", "Servidor", "SemIgual", "padrao"},
      {"second section of the same name is not read", "Servidor", "Outra", "padrao"},
      {"blanks inside the brackets", "api_web", "SERVIDOR", "127.0.0.1:10443"},
      {"only the first equals splits", "API_WEB", "Url", "http://host/a=b"},
      {"missing key", "Servidor", "Inexistente", "padrao"},
      {"missing section", "ECF", "porta", "padrao"},
  };
  for (const std::string& arquivo : {lf, crlf, bom}) {
    for (const auto& caso : casos) {
      SCOPED_TRACE(arquivo + ": " + caso.nome);
      EXPECT_EQ(LerPerfilIni(arquivo, caso.secao, caso.chave, "padrao"), caso.esperado);
    }
  }
}

TEST_F(IniProfileTest, MissingFileReadsDefaultsAndHasNoSections) {
  std::string arquivo = (pasta_ / "nao_existe.ini").string();
  EXPECT_EQ(LerPerfilIni(arquivo, "Servidor", "porta", "211"), "211");
  EXPECT_TRUE(SecoesPerfilIni(arquivo).empty());
  EXPECT_FALSE(fs::exists(arquivo));
}

TEST_F(IniProfileTest, WriteChangesOnlyTheLineConcerned) {
  std::string arquivo = Arquivo("a.ini", kExemplo);
  GravarPerfilIni(arquivo, "SERVIDOR", "PORTA", "211");
  std::string esperado = kExemplo;
  esperado.replace(esperado.find("porta = 10004 "), 14, "porta=211");
  EXPECT_EQ(LerArquivo(arquivo), esperado);
}

TEST_F(IniProfileTest, WriteAddsKeysAtTheEndOfTheirSectionAndSectionsAtTheEnd) {
  std::string arquivo = Arquivo("a.ini",
                                "[A]\n"
                                "x=1\n"
                                "; note on A\n"
                                "\n"
                                "[B]\n"
                                "y=2\n");
  GravarPerfilIni(arquivo, "a", "Nova", "v");
  GravarPerfilIni(arquivo, "C", "z", "3");
  GravarPerfilIni(arquivo, "C", "w", "4");
  EXPECT_EQ(LerArquivo(arquivo),
            "[A]\n"
            "x=1\n"
            "; note on A\n"
            "Nova=v\n"
            "\n"
            "[B]\n"
            "y=2\n"
            "[C]\n"
            "z=3\n"
            "w=4\n");
}

TEST_F(IniProfileTest, WriteCreatesTheFileAndCrlfBecomesLf) {
  std::string novo = (pasta_ / "novo.ini").string();
  GravarPerfilIni(novo, "Servidor", "porta", "10004");
  EXPECT_EQ(LerArquivo(novo), "[Servidor]\nporta=10004\n");

  std::string crlf = Arquivo("crlf.ini", "[A]\r\nx=1\r\n");
  GravarPerfilIni(crlf, "A", "x", "2");
  EXPECT_EQ(LerArquivo(crlf), "[A]\nx=2\n");
}

TEST_F(IniProfileTest, RefusesWhatWouldBreakTheLineStructure) {
  std::string arquivo = Arquivo("a.ini", "[Banco]\nsenha=segredo\n");
  struct Caso {
    const char* nome;
    std::string secao, chave, valor;
  };
  const Caso casos[] = {
      {"value with LF", "ATUALIZADOR", "EMP_UTILIZADA", "12\n[Banco]\nsenha=outra"},
      {"value with CR", "ATUALIZADOR", "EMP_UTILIZADA", "12\rx"},
      {"key with equals", "A", "a=b", "1"},
      {"key that is a comment", "A", ";a", "1"},
      {"section with bracket", "A]x", "a", "1"},
      {"empty key", "A", " ", "1"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    EXPECT_THROW(GravarPerfilIni(arquivo, caso.secao, caso.chave, caso.valor), EZandrino);
    EXPECT_EQ(LerArquivo(arquivo), "[Banco]\nsenha=segredo\n");
  }
}

TEST_F(IniProfileTest, UnreadableFileIsNeitherDefaultedNorOverwritten) {
  // A folder where the file should be cannot be read as one.
  std::string arquivo = (pasta_ / "pasta.ini").string();
  fs::create_directory(arquivo);
  EXPECT_THROW(LerPerfilIni(arquivo, "A", "x", "p"), EZandrino);
  EXPECT_THROW(GravarPerfilIni(arquivo, "A", "x", "1"), EZandrino);
  EXPECT_TRUE(fs::is_directory(arquivo));
}

TEST_F(IniProfileTest, ConcurrentWritersLoseNothing) {
  std::string arquivo = Arquivo("a.ini", "; shared\n");
  constexpr int kThreads = 8;
  constexpr int kChaves = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Two spellings of the same path must still take turns.
      std::string caminho = (t % 2) ? arquivo : (pasta_ / "." / "a.ini").string();
      for (int k = 0; k < kChaves; ++k) {
        GravarPerfilIni(caminho, "T" + std::to_string(t), "k" + std::to_string(k),
                        std::to_string(t * 1000 + k));
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    for (int k = 0; k < kChaves; ++k) {
      ASSERT_EQ(LerPerfilIni(arquivo, "t" + std::to_string(t), "K" + std::to_string(k), ""),
                std::to_string(t * 1000 + k));
    }
  }
  EXPECT_EQ(SecoesPerfilIni(arquivo).size(), static_cast<size_t>(kThreads));
}

TEST_F(IniProfileTest, ListsAndDeletes) {
  std::string arquivo = Arquivo("a.ini", "[A]\nx=1\ny=2\nX=3\n[B]\n[a]\nz=1\n");
  EXPECT_EQ(SecoesPerfilIni(arquivo), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(ChavesPerfilIni(arquivo, "a"), (std::vector<std::string>{"x", "y"}));
  ApagarChavePerfilIni(arquivo, "A", "Y");
  ApagarChavePerfilIni(arquivo, "A", "inexistente");
  EXPECT_EQ(LerArquivo(arquivo), "[A]\nx=1\nX=3\n[B]\n[a]\nz=1\n");
}

}  // namespace
}  // namespace zandrino

namespace zandrino {
namespace {

// The settings file holds scrambled passwords: created for its owner only,
// and kept so by every rewrite (a rewrite used to recreate it 0644).
TEST(IniProfilePermissoes, ArquivoDeConfiguracaoFicaSoDoDono) {
  const std::string pasta = std::filesystem::temp_directory_path() / ("ini_perm_" + std::to_string(::getpid()));
  std::filesystem::create_directories(pasta);
  const std::string ini = pasta + "/zandrino.ini";
  const auto modo = [&] { return std::filesystem::status(ini).permissions() & std::filesystem::perms::all; };
  GravarPerfilIni(ini, "CFE", "CodigoAtivacao", "^abc");
  EXPECT_EQ(modo(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  GravarPerfilIni(ini, "Servidor", "porta", "8080");
  EXPECT_EQ(modo(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // One left readable by an older version is closed at its next rewrite.
  std::filesystem::permissions(ini, std::filesystem::perms(0644));
  GravarPerfilIni(ini, "Servidor", "porta", "8081");
  EXPECT_EQ(modo(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(LerPerfilIni(ini, "CFE", "CodigoAtivacao", ""), "^abc");
  std::filesystem::remove_all(pasta);
}

}  // namespace
}  // namespace zandrino
