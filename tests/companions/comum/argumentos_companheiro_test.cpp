// The companions' command line: the four positions, the password from
// standard input with "-", and the portal option.
#include <gtest/gtest.h>

#include <sstream>

#include "companions/comum/argumentos_companheiro.h"

namespace zandrino {
namespace {

struct Caso {
  const char* nome;
  std::vector<std::string> argumentos;
  std::string entrada;
  ArgumentosCompanheiro esperado;
};

TEST(ArgumentosCompanheiro, ReadsPositionsStandardInputAndPortal) {
  const Caso casos[] = {
      {"four arguments", {"12345678000190", "op", "s3nha", "/a/b"}, "", {"12345678000190", "op", "s3nha", "/a/b", ""}},
      {"no arguments", {}, "", {"", "", "", "", ""}},
      {"two arguments", {"123", "op"}, "", {"123", "op", "", "", ""}},
      {"password from standard input", {"123", "op", "-", "/r"}, "p'\"\\ </script>\nnext line\n",
       {"123", "op", "p'\"\\ </script>", "/r", ""}},
      {"password from input with CRLF", {"123", "op", "-", "/r"}, "abc\r\n", {"123", "op", "abc", "/r", ""}},
      {"password from empty input", {"123", "op", "-", "/r"}, "", {"123", "op", "", "/r", ""}},
      {"portal first", {"--portal=http://127.0.0.1:5", "1", "u", "p", "/r"}, "",
       {"1", "u", "p", "/r", "http://127.0.0.1:5"}},
      {"portal last", {"1", "u", "p", "/r", "--portal=https://x"}, "", {"1", "u", "p", "/r", "https://x"}},
      {"options, then --, then positions", {"--portal=https://x", "--", "1", "u", "-", "/r"}, "s\n",
       {"1", "u", "s", "/r", "https://x"}},
      {"an option after -- is a position", {"--", "--portal=http://attacker", "u", "p", "/r"}, "",
       {"--portal=http://attacker", "u", "p", "/r", ""}},
      {"a second -- is a position", {"--", "1", "--", "p", "/r"}, "", {"1", "--", "p", "/r", ""}},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    std::istringstream entrada(caso.entrada);
    const ArgumentosCompanheiro lidos = LerArgumentosCompanheiro(caso.argumentos, entrada);
    EXPECT_EQ(lidos.documento, caso.esperado.documento);
    EXPECT_EQ(lidos.usuario, caso.esperado.usuario);
    EXPECT_EQ(lidos.senha, caso.esperado.senha);
    EXPECT_EQ(lidos.pasta, caso.esperado.pasta);
    EXPECT_EQ(lidos.portal, caso.esperado.portal);
  }
}

TEST(ArgumentosCompanheiro, AClearPasswordDoesNotTouchStandardInput) {
  std::istringstream entrada("not for us\n");
  LerArgumentosCompanheiro({"1", "u", "p", "/r"}, entrada);
  std::string resto;
  std::getline(entrada, resto);
  EXPECT_EQ(resto, "not for us");
}

}  // namespace
}  // namespace zandrino
