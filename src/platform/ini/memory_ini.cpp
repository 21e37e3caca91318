/*
 * Forwards each operation to one LinhasIni member, so parsing, matching and validation follow the
 * same rules as INI files on disk, while nothing here touches a file.
 */
#include "platform/ini/memory_ini.h"

namespace zandrino {

void IniMemoria::CarregarTexto(const std::string& texto) { linhas_ = LinhasIni::DeTexto(texto); }

std::string IniMemoria::Texto() const { return linhas_.Texto(); }

std::string IniMemoria::LerTexto(const std::string& secao, const std::string& chave,
                                 const std::string& padrao) const {
  return linhas_.Ler(secao, chave).value_or(padrao);
}

void IniMemoria::GravarTexto(const std::string& secao, const std::string& chave,
                             const std::string& valor) {
  // Raises EZandrino for names or values that would break the line structure, leaving the content
  // as it was.
  linhas_.Gravar(secao, chave, valor);
}

std::vector<std::string> IniMemoria::Secoes() const { return linhas_.Secoes(); }

std::vector<std::string> IniMemoria::Chaves(const std::string& secao) const {
  return linhas_.Chaves(secao);
}

bool IniMemoria::ExisteSecao(const std::string& secao) const { return linhas_.ExisteSecao(secao); }

bool IniMemoria::ExisteChave(const std::string& secao, const std::string& chave) const {
  // A key with an empty value still exists, which LerTexto with an empty default could not show.
  return linhas_.Ler(secao, chave).has_value();
}

void IniMemoria::ApagarChave(const std::string& secao, const std::string& chave) {
  // The result is dropped: removing a missing key does nothing.
  linhas_.ApagarChave(secao, chave);
}

void IniMemoria::ApagarSecao(const std::string& secao) { linhas_.ApagarSecao(secao); }

// A fresh object also clears the byte-order mark flag, so Texto() then gives an empty string.
void IniMemoria::Limpar() { linhas_ = LinhasIni(); }

}  // namespace zandrino
