#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zandrino {

// An INI text kept as its lines, found and changed with the rules of the
// Windows profile functions that the settings files were written for:
// section and key names match without regard to case, names and values are
// trimmed of blanks, a value in a matching pair of quotes is read without
// them, ";" starts a comment line, and the first matching section and key
// win. Changes touch only the line concerned, so comments, order and other
// sections survive a write.
class LinhasIni {
 public:
  LinhasIni() = default;

  // Splits a text with CRLF or LF line endings; a leading UTF-8 byte-order
  // mark is set aside and given back by Texto().
  static LinhasIni DeTexto(const std::string& texto);

  // The lines joined with LF, each one ended by a line break.
  std::string Texto() const;

  // Value of the key, or nothing when the section or the key is missing.
  std::optional<std::string> Ler(const std::string& secao, const std::string& chave) const;

  // Replaces the key's value in place (keeping the stored key's spelling) or
  // adds the key at the end of its section, adding the section at the end of
  // the text when missing. Raises EZandrino for names or values that would
  // break the line structure (line breaks, "=" in a key, "]" in a section).
  void Gravar(const std::string& secao, const std::string& chave, const std::string& valor);

  // Removes the key's line; false when it was not there.
  bool ApagarChave(const std::string& secao, const std::string& chave);

  // Removes every line of the section, header included; false when missing.
  bool ApagarSecao(const std::string& secao);

  // Section names in file order, as written; a repeated section once.
  std::vector<std::string> Secoes() const;

  // Key names of the section in order, as written; a repeated key once.
  std::vector<std::string> Chaves(const std::string& secao) const;

  bool ExisteSecao(const std::string& secao) const;
  bool Vazio() const { return linhas_.empty(); }

 private:
  struct Faixa {
    size_t cabecalho;  // index of the "[...]" line
    size_t fim;        // one past the section's last line
  };
  std::optional<Faixa> ProcurarSecao(const std::string& secao) const;
  std::optional<size_t> ProcurarChave(const Faixa& faixa, const std::string& chave) const;

  std::vector<std::string> linhas_;
  bool marcaBom_ = false;
};

// Trims blanks (spaces and tabs) at both ends.
std::string AparaBrancos(const std::string& texto);

}  // namespace zandrino
