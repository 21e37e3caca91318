#pragma once
#include <string>
#include <utility>
#include <vector>

#include "host/json/mapeador.h"
#include "platform/base/arquivo_atomico.h"

namespace zandrino {

// Which integration folder a document belongs to.
enum class TTipoArquivo { taECF, taCFE };

// The integration folder of the type ("ECF/INTEGRA/" or "CFE/INTEGRA/" under
// the program's folder), created with its parents when missing; ends with "/".
std::string DiretorioIntegracao(TTipoArquivo tipo);

// True when `nome` is a plain file name that stays inside the folder it is
// joined to: not empty, no "/", no "..", no NUL.
bool NomeArquivoSeguro(const std::string& nome);

// Writes `json` as a copy of the sale under VENDA/DDMMYYYY/ (today) named
// `venda` + "_" + n + ".json", n the first free number from 1 to 100; with all
// hundred taken, number 100 is replaced. Never replaces a copy that another
// thread has just written. Raises EZandrino on a write failure or when
// `venda` is not a plain file name. Returns the file written.
std::string SalvarJsonVenda(const std::string& json, const std::string& venda);

// Writes a text to a file of an integration folder atomically, replacing it.
void GravarArquivoIntegracao(const std::string& conteudo, const std::string& nome, TTipoArquivo tipo);
bool ExisteArquivoIntegracao(const std::string& nome, TTipoArquivo tipo);
// No error when the file is missing or cannot be deleted; raises EZandrino
// for a name that is not plain.
void DeletaArquivoIntegracao(const std::string& nome, TTipoArquivo tipo);

// The integration-file operations for one model type; all are class
// operations. Files are written atomically: a reader (the resend of cancelled
// sales) never sees half a document.
template <class T>
class TFuncaoClass {
 public:
  static std::string DiretorioArquivo(TTipoArquivo tipo) { return DiretorioIntegracao(tipo); }

  static void AddTArray(std::vector<T>& lista, T valor) { lista.push_back(std::move(valor)); }

  // The object's JSON as one line, in the type's folder, replacing any file of that name.
  static void SalvaJsonIntegracao(const T& objeto, const std::string& nome, TTipoArquivo tipo) {
    GravarArquivoIntegracao(ParaTextoJson(objeto) + "\n", nome, tipo);
  }

  static std::string SalvarJsonVenda(const std::string& json, const std::string& venda) {
    return ::zandrino::SalvarJsonVenda(json, venda);
  }

  static bool ExisteArquivoIntegracao(const std::string& nome, TTipoArquivo tipo) {
    return ::zandrino::ExisteArquivoIntegracao(nome, tipo);
  }

  static void DeletaArquivoIntegracao(const std::string& nome, TTipoArquivo tipo) {
    ::zandrino::DeletaArquivoIntegracao(nome, tipo);
  }
};

}  // namespace zandrino
