#include <gtest/gtest.h>

#include "host/http/codificacao_url.h"
#include "fiscal_printer/registro_paf.h"
#include "host/core/programa.h"
#include "platform/base/arquivo_atomico.h"
#include "support_fiscal.h"

namespace zandrino {
namespace {

TEST(RegistroPAFTest, ScrambledRegistryReadsBackAndHidesItsValues) {
  PastaProgramaTeste();
  RegistroPAF registro;
  registro.ecfsAutorizados = {"BE091010100011223344", "EP081110100055667788"};
  registro.perfil = "V";
  const std::string arquivo = PastaPrograma() + "RegistroECF_teste.dat";
  GravarArquivoAtomico(arquivo, EmbaralharRegistroPAF(registro));
  EXPECT_EQ(LerArquivo(arquivo).find("BE0910"), std::string::npos);
  auto lido = LerRegistroPAF(arquivo);
  EXPECT_EQ(lido.ecfsAutorizados, registro.ecfsAutorizados);
  EXPECT_EQ(lido.perfil, "V");

  // A registry kept in the clear (no ENCRIPTADO section) is read as it is.
  GravarArquivoAtomico(arquivo, "[Conf]\nPerfil=W\n");
  EXPECT_EQ(LerRegistroPAF(arquivo).perfil, "W");
  EXPECT_THROW(LerRegistroPAF(PastaPrograma() + "nao_existe.dat"), std::exception);
}

TEST(RegistroPAFTest, ConfigurationLinesAreCutOrPaddedToFortyEightCharacters) {
  PastaProgramaTeste();
  for (const auto& linha : LinhasParametrosConfiguracao()) {
    SCOPED_TRACE(linha);
    size_t caracteres = 0;
    for (unsigned char c : linha) caracteres += (c & 0xC0) != 0x80;
    EXPECT_EQ(caracteres, 48u);
  }
}

TEST(CodificaURLTest, RoundTripsEveryByteAndLeavesBrokenEscapesAlone) {
  const std::string texto = "{\"obs\":\"a&b=c+d%\",\"nome\":\"JOÃO\"}\r\n";
  EXPECT_EQ(CodificaURL("a b&c"), "a%20b%26c");
  EXPECT_EQ(DecodificaURL(CodificaURL(texto)), texto);
  EXPECT_EQ(DecodificaURL("100%"), "100%");
  EXPECT_EQ(DecodificaURL("%zz+%41"), "%zz A");
}

}  // namespace
}  // namespace zandrino
