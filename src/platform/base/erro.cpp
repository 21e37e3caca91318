#include "platform/base/erro.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>

namespace zandrino {
namespace {

// backtrace_symbols gives "module(mangled+offset) [address]"; demangle the
// middle part so the log reads as C++ names.
std::string LinhaLegivel(const char* simbolo) {
  std::string linha = simbolo;
  auto abre = linha.find('(');
  auto mais = linha.find('+', abre == std::string::npos ? 0 : abre);
  if (abre == std::string::npos || mais == std::string::npos || mais == abre + 1) return linha;
  std::string mangled = linha.substr(abre + 1, mais - abre - 1);
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> nome(
      abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), &std::free);
  if (status != 0 || !nome) return linha;
  return linha.substr(0, abre + 1) + nome.get() + linha.substr(mais);
}

}  // namespace

std::string CapturarPilha() {
  void* enderecos[64];
  int quantidade = backtrace(enderecos, 64);
  std::unique_ptr<char*, decltype(&std::free)> simbolos(
      backtrace_symbols(enderecos, quantidade), &std::free);
  if (!simbolos) return "empty";
  std::string texto;
  // Frame 0 is this function and frame 1 the error's constructor.
  for (int i = 2; i < quantidade; ++i) {
    if (!texto.empty()) texto += "\r\n";
    texto += "  " + LinhaLegivel(simbolos.get()[i]);
  }
  return texto.empty() ? "empty" : texto;
}

EZandrino::EZandrino(const std::string& mensagem)
    : std::runtime_error(mensagem), pilha_(CapturarPilha()) {}

std::string TextoPilha(const std::exception& erro) {
  if (auto* proprio = dynamic_cast<const EZandrino*>(&erro)) return proprio->Pilha();
  return "empty";
}

}  // namespace zandrino
