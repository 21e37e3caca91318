#include "host/settings/senha_circunflexo.h"

#include <regex>

#include "host/settings/proxy.h"
#include "host/settings/settings.h"
#include "pasta_programa.h"
#include "platform/base/arquivo_atomico.h"
#include "platform/base/erro.h"

namespace zandrino {
namespace {

using SenhaCircunflexoTest = PastaProgramaTest;

TEST_F(SenhaCircunflexoTest, PlainProxyPasswordIsScrambledBackOnFirstRead) {
  Escrever("quelmar.ini",
           "; proxy of the shop\n"
           "[Proxy]\n"
           "usuario=joao\n"
           "servidor=10.0.0.1\n"
           "senha=abc\n"
           "porta=3128\n");
  ProxyConfig proxy = LerProxy();
  EXPECT_EQ(proxy.usuario, "joao");
  EXPECT_EQ(proxy.servidor, "10.0.0.1");
  EXPECT_EQ(proxy.senha, "abc");
  EXPECT_EQ(proxy.porta, "3128");

  std::string guardada = LerIni("Proxy", "senha", "quelmar.ini", "");
  EXPECT_TRUE(std::regex_match(guardada, std::regex(R"(\^[0-9A-F]{6})"))) << guardada;
  std::string arquivo = LerArquivo(CaminhoQuelmarIni());
  EXPECT_EQ(arquivo, "; proxy of the shop\n[Proxy]\nusuario=joao\nservidor=10.0.0.1\nsenha=" +
                         guardada + "\nporta=3128\n");

  EXPECT_EQ(LerProxy().senha, "abc");
  EXPECT_EQ(LerArquivo(CaminhoQuelmarIni()), arquivo);
}

TEST_F(SenhaCircunflexoTest, WhatTheStoredValueGives) {
  struct Caso {
    const char* nome;
    std::string usuario, servidor, senha;
    std::string esperada;
    bool regravada;
  };
  const std::string embaralhada = SenhaCircunflexo("s3nh4", kEmbaralhadorBureau);
  const Caso casos[] = {
      {"plain without user stays plain", "", "srv", "abc", "abc", false},
      {"plain without server stays plain", "u", "", "abc", "abc", false},
      {"plain that looks like hex is not decoded", "", "", "1234", "1234", false},
      {"scrambled without neighbours", "", "", embaralhada, "s3nh4", false},
      {"scrambled with neighbours", "u", "srv", embaralhada, "s3nh4", false},
      {"empty", "u", "srv", "", "", false},
      {"plain with neighbours", "u", "srv", "s3nh4", "s3nh4", true},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    std::string conteudo = "[CONSULTA_SERASA]\nUSUARIO=" + caso.usuario +
                           "\nSERVIDOR=" + caso.servidor + "\nSENHA=" + caso.senha + "\n";
    std::string arquivo = Escrever("bureau.ini", conteudo);
    EXPECT_EQ(LerSenhaCircunflexo("CONSULTA_SERASA", "SENHA", "USUARIO", "SERVIDOR", "bureau.ini",
                                  kEmbaralhadorBureau),
              caso.esperada);
    if (caso.regravada) {
      EXPECT_EQ(LerIni("CONSULTA_SERASA", "SENHA", arquivo, ""), embaralhada);
    } else {
      EXPECT_EQ(LerArquivo(arquivo), conteudo);
    }
  }
}

TEST_F(SenhaCircunflexoTest, ScrambledTextThatIsNotHexRaises) {
  Escrever("quelmar.ini", "[Proxy]\nusuario=joao\nservidor=10.0.0.1\nsenha=^ZZ01\n");
  EXPECT_THROW(LerProxy(), EZandrino);
}

}  // namespace
}  // namespace zandrino
