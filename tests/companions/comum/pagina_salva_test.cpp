// Saved pages: Pardelo's page.html replaced, Orvalde2_0's first free
// consulta_N.html, never a temporary file left behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "companions/comum/pagina_salva.h"
#include "platform/base/erro.h"

namespace zandrino {
namespace {

namespace fs = std::filesystem;

class PaginaSalvaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char modelo[] = "/tmp/pagina-salva-XXXXXX";
    pasta_ = mkdtemp(modelo);
  }
  void TearDown() override { fs::remove_all(pasta_); }
  static std::string Ler(const std::string& caminho) {
    std::ifstream arquivo(caminho);
    std::stringstream texto;
    texto << arquivo.rdbuf();
    return texto.str();
  }
  void Criar(const std::string& nome) { std::ofstream(pasta_ + "/" + nome) << "antigo"; }
  std::vector<std::string> Arquivos() const {
    std::vector<std::string> nomes;
    for (const auto& entrada : fs::directory_iterator(pasta_)) nomes.push_back(entrada.path().filename());
    std::sort(nomes.begin(), nomes.end());
    return nomes;
  }
  std::string pasta_;
};

TEST_F(PaginaSalvaTest, PardeloAlwaysWritesPageHtmlReplacingTheLastSave) {
  EXPECT_EQ(GravarPaginaUnica(pasta_, "<html>1</html>"), pasta_ + "/page.html");
  EXPECT_EQ(GravarPaginaUnica(pasta_, "<html>2</html>"), pasta_ + "/page.html");
  EXPECT_EQ(Ler(pasta_ + "/page.html"), "<html>2</html>");
  EXPECT_EQ(Arquivos(), std::vector<std::string>{"page.html"});
}

TEST_F(PaginaSalvaTest, OrvaldeTakesTheFirstFreeNumber) {
  struct Caso {
    const char* nome;
    std::vector<std::string> existentes;
    std::string esperado;
  };
  const Caso casos[] = {
      {"empty folder", {}, "consulta_1.html"},
      {"1 and 2 taken", {"consulta_1.html", "consulta_2.html"}, "consulta_3.html"},
      {"only 2 taken", {"consulta_2.html"}, "consulta_1.html"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    for (const auto& entrada : fs::directory_iterator(pasta_)) fs::remove(entrada.path());
    for (const std::string& nome : caso.existentes) Criar(nome);
    EXPECT_EQ(GravarConsultaNumerada(pasta_, "<html>novo</html>"), pasta_ + "/" + caso.esperado);
    EXPECT_EQ(Ler(pasta_ + "/" + caso.esperado), "<html>novo</html>");
    for (const std::string& nome : caso.existentes) EXPECT_EQ(Ler(pasta_ + "/" + nome), "antigo");
    EXPECT_EQ(Arquivos().size(), caso.existentes.size() + 1);  // no temporary left
  }
}

TEST_F(PaginaSalvaTest, ConcurrentSavesNeverShareANumber) {
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([this, i] { GravarConsultaNumerada(pasta_, "<p>" + std::to_string(i) + "</p>"); });
  for (auto& t : threads) t.join();
  const auto nomes = Arquivos();
  ASSERT_EQ(nomes.size(), 8u);
  for (int n = 1; n <= 8; ++n) EXPECT_TRUE(fs::exists(pasta_ + "/consulta_" + std::to_string(n) + ".html")) << n;
}

TEST_F(PaginaSalvaTest, AMissingFolderRaisesAndLeavesNothing) {
  EXPECT_THROW(GravarConsultaNumerada(pasta_ + "/nao-existe", "x"), EZandrino);
  EXPECT_THROW(GravarPaginaUnica(pasta_ + "/nao-existe", "x"), EZandrino);
  EXPECT_TRUE(Arquivos().empty());
}

}  // namespace
}  // namespace zandrino
