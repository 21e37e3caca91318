#include <gtest/gtest.h>

#include <filesystem>

#include "bureaus/settings/ini_boavista_scpc.h"
#include "bureaus/settings/ini_serasa.h"
#include "host/core/programa.h"
#include "host/settings/settings.h"

namespace zandrino {
namespace {

class IniBureausTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char modelo[] = "/tmp/zandrino-bureaus-XXXXXX";
    pasta_ = mkdtemp(modelo);
    DefinirPrograma(pasta_, "zandrino");
  }
  void TearDown() override { std::filesystem::remove_all(pasta_); }
  void Gravar(const std::string& secao, const std::string& chave, const std::string& valor) {
    GravarIni(secao, chave, valor, CaminhoIni());
  }
  std::string pasta_;
};

TEST_F(IniBureausTest, SiteNetLoginFallsBackToTheCompanySection) {
  struct Caso {
    const char* nome;
    const char* usuarioGeral;  // nullptr: not written
    const char* senhaGeral;
    const char* usuarioEmpresa;
    const char* senhaEmpresa;
    const char* empPat;
    const char* usuario;
    const char* senha;
  };
  const Caso casos[] = {
      {"plain section wins", "geral", "sg", "emp", "se", "001", "geral", "sg"},
      {"company section when the user is empty", nullptr, nullptr, "emp", "se", "001", "emp", "se"},
      {"password alone is replaced too", nullptr, "sg", nullptr, nullptr, "001", "", ""},
      {"empty company code re-reads the plain section", nullptr, "sg", nullptr, nullptr, "", "", "sg"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    std::filesystem::remove(CaminhoIni());
    if (caso.usuarioGeral) Gravar("INTEGRACAOSITENET", "USUARIO", caso.usuarioGeral);
    if (caso.senhaGeral) Gravar("INTEGRACAOSITENET", "SENHA", caso.senhaGeral);
    if (caso.usuarioEmpresa) Gravar("INTEGRACAOSITENET001", "USUARIO", caso.usuarioEmpresa);
    if (caso.senhaEmpresa) Gravar("INTEGRACAOSITENET001", "SENHA", caso.senhaEmpresa);
    TIniSerasa ini(CaminhoIni(), caso.empPat);
    EXPECT_EQ(ini.snetUsuario, caso.usuario);
    EXPECT_EQ(ini.snetSenha, caso.senha);
  }
}

TEST_F(IniBureausTest, SnapshotKeepsStoredValuesAsTheyAre) {
  Gravar("CONSULTA_SERASA", "SENHA", "^0A1B");
  Gravar("CONSULTACONNECT", "LOGIN", "login");
  Gravar("BOAVISTA_CDL", "URLCONSULTA", "https://cdl.exemplo/consulta");
  TIniSerasa ini(CaminhoIni(), "");
  EXPECT_EQ(ini.serasaSenha, "^0A1B");
  EXPECT_EQ(ini.connetLogin, "login");
  EXPECT_EQ(ini.bvcdlUrlConsulta, "https://cdl.exemplo/consulta");
  EXPECT_EQ(ini.bvUsuario, "");
}

TEST_F(IniBureausTest, CompletenessCheckListsEveryEmptyKeyInOrder) {
  try {
    ValidaTagsIniBoaVistaSCPC(RetornaIni());
    FAIL() << "no error for an empty section";
  } catch (const std::exception& erro) {
    EXPECT_STREQ(erro.what(),
                 "A(s) tag(s): CODIGOCDL, CODIGOASSOCIADO, CODIGOFILIAL, SENHA, USUARIO, WSDL, URL, "
                 "WSDLCONSULTA, URLCONSULTA não foram informadas no modulo BOAVISTA_CDL do arquivo Zandrino.ini");
  }
  for (const char* chave : {"CODIGOCDL", "CODIGOASSOCIADO", "CODIGOFILIAL", "WSDL", "URL", "WSDLCONSULTA",
                            "URLCONSULTA"})
    Gravar("BOAVISTA_CDL", chave, "x");
  try {
    ValidaTagsIniBoaVistaSCPC(RetornaIni());
    FAIL() << "no error with SENHA and USUARIO empty";
  } catch (const std::exception& erro) {
    EXPECT_NE(std::string(erro.what()).find(": SENHA, USUARIO não foram"), std::string::npos) << erro.what();
  }
  Gravar("BOAVISTA_CDL", "SENHA", "s");
  Gravar("BOAVISTA_CDL", "USUARIO", "u");
  EXPECT_NO_THROW(ValidaTagsIniBoaVistaSCPC(RetornaIni()));
}

}  // namespace
}  // namespace zandrino
