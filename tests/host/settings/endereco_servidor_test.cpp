#include "host/settings/endereco_servidor.h"

#include <gtest/gtest.h>

namespace zandrino {
namespace {

TEST(EnderecoHostPortaTest, OnlyHostAndPortAreAccepted) {
  struct Caso {
    const char* endereco;
    bool valido;
  };
  const Caso casos[] = {
      // valid
      {"127.0.0.1:10443", true},
      {"api.loja-exemplo.com.br:443", true},
      {"localhost:1", true},
      {"[::1]:65535", true},
      {"[2001:db8::10]:8080", true},
      // malformed
      {"127.0.0.1:18443/injected/path%3Fx%3D", false},
      {"127.0.0.1:18443?x=1", false},
      {"127.0.0.1:18443#frag", false},
      {"user@127.0.0.1:18443", false},
      {"http://127.0.0.1:18443", false},
      {"127.0.0.1", false},
      {"127.0.0.1:", false},
      {":10443", false},
      {"127.0.0.1:+80", false},
      {"host name:80", false},
      {"-host:80", false},
      {"::1:80", false},
      {"[::1%eth0]:80", false},
      {"[::1]", false},
      // boundary
      {"127.0.0.1:0", false},
      {"127.0.0.1:65536", false},
      {"127.0.0.1:99999999999999999999", false},
      {"", false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.endereco);
    EXPECT_EQ(EnderecoHostPortaValido(caso.endereco), caso.valido);
  }
  EXPECT_FALSE(EnderecoHostPortaValido(std::string("127.0.0.1:80\0/x", 15)));
  EXPECT_FALSE(EnderecoHostPortaValido(std::string(300, 'a') + ":80"));
}

}  // namespace
}  // namespace zandrino
