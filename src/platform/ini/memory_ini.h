#pragma once
#include <string>
#include <vector>

#include "platform/ini/linhas_ini.h"

namespace zandrino {

// An INI held in memory: loaded from a text, read and changed section by
// section and key by key, and given back as a whole text. Nothing is written
// anywhere unless a derived class does it. Same rules as the INI files.
class IniMemoria {
 public:
  IniMemoria() = default;
  virtual ~IniMemoria() = default;

  // Replaces the whole content with the lines of `texto`.
  void CarregarTexto(const std::string& texto);

  // Section header lines and key lines, LF-separated.
  std::string Texto() const;

  // The key's value, or `padrao` when missing.
  std::string LerTexto(const std::string& secao, const std::string& chave,
                       const std::string& padrao) const;

  // Sets the key, adding the section and the key as needed.
  void GravarTexto(const std::string& secao, const std::string& chave, const std::string& valor);

  std::vector<std::string> Secoes() const;
  std::vector<std::string> Chaves(const std::string& secao) const;
  bool ExisteSecao(const std::string& secao) const;
  bool ExisteChave(const std::string& secao, const std::string& chave) const;
  void ApagarChave(const std::string& secao, const std::string& chave);
  void ApagarSecao(const std::string& secao);
  void Limpar();

 private:
  LinhasIni linhas_;
};

}  // namespace zandrino
