// The two scrambler families (settings passwords with "^", and the data file
// with the database password) on stored texts that anyone may have edited.
// Any text scrambles and unscrambles back to itself; any stored text either
// unscrambles or is refused with EZandrino, and unscrambling then scrambling
// gives the stored digits back (upper case, a trailing odd digit dropped).
#include <string>

#include "host/settings/embaralhador.h"
#include "host/settings/senha_circunflexo.h"
#include "platform/base/erro.h"
#include "platform/ini/memory_ini.h"
#include "verificacao.h"

namespace zandrino {
namespace {

constexpr ParametrosEmbaralhador kUsos[] = {
    kEmbaralhadorProxy,        kEmbaralhadorBureau,  kEmbaralhadorRegistroECF1,
    kEmbaralhadorRegistroECF2, kEmbaralhadorServico, kEmbaralhadorArquivoDados,
};

std::string Maiusculas(std::string texto) {
  for (char& c : texto)
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  return texto;
}

}  // namespace
}  // namespace zandrino

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
  using namespace zandrino;
  const std::string texto(fuzz::ComoTexto(dados, tamanho));
  for (const auto& uso : kUsos) {
    const std::string hex = Embaralhar(texto, uso);
    fuzz::Exigir(hex.size() == 2 * texto.size(), "two digits per byte");
    fuzz::Exigir(Desembaralhar(hex, uso) == texto, "a scrambled text unscrambles to itself");

    std::string claro;
    try {
      claro = Desembaralhar(texto, uso);
    } catch (const EZandrino&) {
      continue;
    }
    fuzz::Exigir(Embaralhar(claro, uso) == Maiusculas(texto.substr(0, texto.size() / 2 * 2)),
                 "unscrambling keeps every stored digit");
  }
  // A password as kept in the INI, behind its "^".
  const std::string guardada = SenhaCircunflexo(texto, kEmbaralhadorServico);
  fuzz::Exigir(guardada.front() == '^' && Desembaralhar(guardada.substr(1), kEmbaralhadorServico) == texto,
               "a kept password reads back");
  // The data file: its whole text unscrambled and read as an INI.
  try {
    IniMemoria arquivo;
    arquivo.CarregarTexto(Desembaralhar(texto, kEmbaralhadorArquivoDados));
    for (const auto& secao : arquivo.Secoes())
      for (const auto& chave : arquivo.Chaves(secao)) (void)arquivo.LerTexto(secao, chave, "");
  } catch (const EZandrino&) {
  }
  return 0;
}
