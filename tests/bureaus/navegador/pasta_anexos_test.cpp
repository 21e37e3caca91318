// The entity's attachment folder: levels made one at a time, and entity
// numbers that would leave the folder refused before anything is made.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "bureaus/navegador/pasta_anexos.h"
#include "platform/base/erro.h"

namespace zandrino {
namespace {

namespace fs = std::filesystem;

TEST(PastaAnexos, BuildsTheThreeLevelsAndKeepsWhatIsThere) {
  char modelo[] = "/tmp/pasta-anexos-XXXXXX";
  const std::string base = mkdtemp(modelo);
  fs::create_directories(base + "/Anexos/Entidade_Serasa/7");
  std::ofstream(base + "/Anexos/Entidade_Serasa/7/antigo.html") << "x";
  EXPECT_EQ(MontarPastaAnexos(base, "7"), base + "/Anexos/Entidade_Serasa/7");
  EXPECT_TRUE(fs::exists(base + "/Anexos/Entidade_Serasa/7/antigo.html"));
  EXPECT_EQ(MontarPastaAnexos(base + "/", "42"), base + "/Anexos/Entidade_Serasa/42");
  EXPECT_TRUE(fs::is_directory(base + "/Anexos/Entidade_Serasa/42"));
  for (const char* numero : {"", "..", "../x", "a/b", "4 2", "4\"2", "~"}) {
    SCOPED_TRACE(numero);
    EXPECT_THROW(MontarPastaAnexos(base + "/outra", numero), EZandrino);
  }
  EXPECT_FALSE(fs::exists(base + "/outra"));
  fs::remove_all(base);
}

}  // namespace
}  // namespace zandrino
