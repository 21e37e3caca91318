// The INI reader and writer on files edited by hand or by other programs.
// Input: the file's text, then (cut at NUL bytes) a section, a key and a value
// to write. Reading never fails; a write either is refused with EZandrino or
// reads back as written and leaves every other key as it was.
#include <map>
#include <string>
#include <utility>

#include "platform/base/erro.h"
#include "platform/ini/linhas_ini.h"
#include "platform/ini/memory_ini.h"
#include "verificacao.h"

namespace zandrino {
namespace {

using Valores = std::map<std::pair<std::string, std::string>, std::string>;

std::string Minusculas(std::string texto) {
  for (char& c : texto)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return texto;
}

// Every key of every section as the reader sees it, names without case.
Valores TodosOsValores(const LinhasIni& ini) {
  Valores valores;
  for (const auto& secao : ini.Secoes())
    for (const auto& chave : ini.Chaves(secao)) {
      auto valor = ini.Ler(secao, chave);
      fuzz::Exigir(valor.has_value(), "a listed key can be read");
      valores[{Minusculas(secao), Minusculas(chave)}] = *valor;
    }
  return valores;
}

// The value as the reader gives it back: trimmed, one pair of quotes removed.
std::string ComoLido(const std::string& valor) {
  std::string aparado = AparaBrancos(valor);
  if (aparado.size() >= 2 && (aparado.front() == '"' || aparado.front() == '\'') &&
      aparado.back() == aparado.front())
    return aparado.substr(1, aparado.size() - 2);
  return aparado;
}

}  // namespace
}  // namespace zandrino

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
  using namespace zandrino;
  const auto partes = fuzz::Partes(fuzz::ComoTexto(dados, tamanho), 4);
  LinhasIni ini = LinhasIni::DeTexto(partes[0]);
  const Valores antes = TodosOsValores(ini);
  const std::string texto = ini.Texto();
  fuzz::Exigir(LinhasIni::DeTexto(texto).Texto() == texto, "the written text reads back unchanged");
  fuzz::Exigir(TodosOsValores(LinhasIni::DeTexto(texto)) == antes,
               "the written text holds the same keys and values");
  if (partes.size() < 4) return 0;

  const std::string& secao = partes[1];
  const std::string& chave = partes[2];
  const std::string& valor = partes[3];
  try {
    ini.Gravar(secao, chave, valor);
  } catch (const EZandrino&) {
    fuzz::Exigir(ini.Texto() == texto, "a refused write changes nothing");
    return 0;
  }
  const auto lido = ini.Ler(secao, chave);
  fuzz::Exigir(lido.has_value() && *lido == ComoLido(valor), "a written key reads back");
  Valores depois = TodosOsValores(LinhasIni::DeTexto(ini.Texto()));
  depois.erase({Minusculas(AparaBrancos(secao)), Minusculas(AparaBrancos(chave))});
  Valores esperados = antes;
  esperados.erase({Minusculas(AparaBrancos(secao)), Minusculas(AparaBrancos(chave))});
  fuzz::Exigir(depois == esperados, "a write leaves every other key as it was");

  IniMemoria memoria;
  memoria.CarregarTexto(ini.Texto());
  fuzz::Exigir(memoria.LerTexto(secao, chave, "") == *lido, "the memory INI reads the same");
  memoria.ApagarChave(secao, chave);
  memoria.ApagarSecao(secao);
  return 0;
}
