#include "platform/ini/memory_ini.h"

#include <gtest/gtest.h>

namespace zandrino {
namespace {

TEST(IniMemoriaTest, LoadReadWriteAndTextOut) {
  IniMemoria ini;
  ini.CarregarTexto("[firebird192.168.0.10]\r\nususario=SYSDBA\r\nsenha=masterkey\r\n");
  EXPECT_EQ(ini.LerTexto("FIREBIRD192.168.0.10", "USUSARIO", ""), "SYSDBA");
  EXPECT_TRUE(ini.ExisteChave("firebird192.168.0.10", "senha"));
  EXPECT_FALSE(ini.ExisteChave("firebird192.168.0.10", "outra"));

  ini.GravarTexto("firebird192.168.0.10", "Senha", "nova");
  ini.GravarTexto("Outra", "chave", "v");
  EXPECT_EQ(ini.Texto(),
            "[firebird192.168.0.10]\nususario=SYSDBA\nsenha=nova\n[Outra]\nchave=v\n");
  EXPECT_EQ(ini.Secoes(), (std::vector<std::string>{"firebird192.168.0.10", "Outra"}));
  EXPECT_EQ(ini.Chaves("outra"), (std::vector<std::string>{"chave"}));

  ini.ApagarSecao("FIREBIRD192.168.0.10");
  EXPECT_FALSE(ini.ExisteSecao("firebird192.168.0.10"));
  EXPECT_EQ(ini.Texto(), "[Outra]\nchave=v\n");

  ini.Limpar();
  EXPECT_EQ(ini.Texto(), "");
  EXPECT_EQ(ini.LerTexto("Outra", "chave", "padrao"), "padrao");
}

}  // namespace
}  // namespace zandrino
