#pragma once
// What the harnesses share: how a broken property is reported (an abort the
// fuzzer records as a crash, with the reason on stderr) and how one input is
// cut into several fields.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace zandrino::fuzz {

// Stops the run when a property of the code under test does not hold.
inline void Exigir(bool condicao, const char* propriedade) {
  if (condicao) return;
  std::fprintf(stderr, "property broken: %s\n", propriedade);
  std::abort();
}

inline std::string_view ComoTexto(const uint8_t* dados, size_t tamanho) {
  return {reinterpret_cast<const char*>(dados), tamanho};
}

// The input cut at every NUL byte: seeds stay readable text, and the fuzzer
// moves the cuts by inserting or deleting one byte.
inline std::vector<std::string> Partes(std::string_view texto, size_t maximo) {
  std::vector<std::string> partes;
  size_t inicio = 0;
  while (partes.size() + 1 < maximo) {
    size_t fim = texto.find('\0', inicio);
    if (fim == std::string_view::npos) break;
    partes.emplace_back(texto.substr(inicio, fim - inicio));
    inicio = fim + 1;
  }
  partes.emplace_back(texto.substr(inicio));
  return partes;
}

}  // namespace zandrino::fuzz
