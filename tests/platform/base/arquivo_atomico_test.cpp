#include "platform/base/arquivo_atomico.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/base/erro.h"

namespace zandrino {
namespace {

namespace fs = std::filesystem;

class ArquivoAtomicoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pasta_ = fs::temp_directory_path() / ("atomico_" + std::to_string(::getpid()));
    fs::remove_all(pasta_);
    fs::create_directories(pasta_);
  }
  void TearDown() override { fs::remove_all(pasta_); }
  fs::perms Modo(const std::string& nome) const { return fs::status(pasta_ / nome).permissions() & fs::perms::all; }
  std::string Caminho(const std::string& nome) const { return (pasta_ / nome).string(); }
  fs::path pasta_;
};

TEST_F(ArquivoAtomicoTest, PermissoesDeCriacaoEDeReescrita) {
  struct Caso {
    const char* nome;
    AcessoArquivo acesso;
    std::optional<fs::perms> antes;  // none: the file is new
    fs::perms depois;
  };
  const Caso casos[] = {
      {"novo-restrito", AcessoArquivo::Restrito, std::nullopt, fs::perms(0600)},
      {"restrito-reescrito", AcessoArquivo::Restrito, fs::perms(0600), fs::perms(0600)},
      {"restrito-aberto-demais", AcessoArquivo::Restrito, fs::perms(0644), fs::perms(0600)},
      {"restrito-mais-fechado", AcessoArquivo::Restrito, fs::perms(0400), fs::perms(0400)},
      {"comum-mantem", AcessoArquivo::Comum, fs::perms(0640), fs::perms(0640)},
      {"comum-mantem-restrito", AcessoArquivo::Comum, fs::perms(0600), fs::perms(0600)},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    if (c.antes) {
      GravarArquivoAtomico(Caminho(c.nome), "antes");
      fs::permissions(pasta_ / c.nome, *c.antes);
    }
    GravarArquivoAtomico(Caminho(c.nome), "depois", c.acesso);
    EXPECT_EQ(Modo(c.nome), c.depois);
    EXPECT_EQ(LerArquivo(Caminho(c.nome)), "depois");
  }
  // No temporary file is left behind.
  size_t arquivos = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(pasta_)) ++arquivos;
  EXPECT_EQ(arquivos, std::size(casos));
}

TEST_F(ArquivoAtomicoTest, FalhaNaoDeixaTemporarioNemMudaOArquivo) {
  GravarArquivoAtomico(Caminho("a"), "original");
  EXPECT_THROW(GravarArquivoAtomico(Caminho("sem-pasta/a"), "x"), EZandrino);
  EXPECT_EQ(LerArquivo(Caminho("a")), "original");
  EXPECT_NO_THROW(SincronizarPasta(Caminho("a")));
  EXPECT_THROW(SincronizarPasta(Caminho("sem-pasta/a")), EZandrino);
}

}  // namespace
}  // namespace zandrino
