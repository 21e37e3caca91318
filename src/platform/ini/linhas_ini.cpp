/*
 * Parses, searches and edits INI text while keeping it as raw lines. DeTexto splits the text, the
 * edits work on the stored lines and Texto joins them again. No parsed form is stored: Analisar
 * classifies a line afresh whenever a search or listing meets it, so the text stays the single
 * source of truth. Reads and edits first find the section's range with ProcurarSecao, then the key
 * inside it with ProcurarChave.
 */
#include "platform/ini/linhas_ini.h"
#include "platform/base/texto.h"

#include <algorithm>
#include <cctype>

#include "platform/base/erro.h"

namespace zandrino {
namespace {

const std::string kMarcaBom = "\xEF\xBB\xBF";

bool IguaisSemCaixaAscii(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           // The unsigned char parameters matter: tolower is undefined for negative values other
           // than EOF, which bytes above 127 could become as plain char.
           return std::tolower(x) == std::tolower(y);
         });
}

// What one line of an INI text is, read the way the profile functions read it.
struct Linha {
  enum class Tipo { Outra, Secao, Chave } tipo = Tipo::Outra;
  std::string nome;   // section or key name, trimmed
  std::string valor;  // key value, trimmed and unquoted
};

std::string SemAspas(const std::string& valor) {
  // The size check keeps a lone quote from matching itself as both ends. Only one pair comes off:
  // "ab" in quotes has 4 characters, and substr(1, 2) leaves ab.
  if (valor.size() >= 2 && (valor.front() == '"' || valor.front() == '\'') &&
      valor.back() == valor.front()) {
    return valor.substr(1, valor.size() - 2);
  }
  return valor;
}

// Classifies one line by its first non-blank character, then by its first "=". Blank lines,
// comments and lines without a usable key name stay Outra, so searches pass over them and edits
// leave them in place.
Linha Analisar(const std::string& texto) {
  Linha linha;
  std::string aparada = AparaBrancos(texto);
  if (aparada.empty() || aparada.front() == ';') return linha;
  if (aparada.front() == '[') {
    auto fecha = aparada.find(']');
    linha.tipo = Linha::Tipo::Secao;
    // For "[abc]" the bracket is at index 4, so 3 characters are taken. Text after "]" is ignored,
    // and a header without "]" uses the rest of the line as its name.
    linha.nome = AparaBrancos(aparada.substr(1, fecha == std::string::npos ? std::string::npos
                                                                            : fecha - 1));
    return linha;
  }
  // The first "=" splits the line, so "a=b=c" is key "a" with value "b=c".
  auto igual = aparada.find('=');
  if (igual == std::string::npos) return linha;
  linha.nome = AparaBrancos(aparada.substr(0, igual));
  if (linha.nome.empty()) return linha;
  linha.tipo = Linha::Tipo::Chave;
  // Trimming comes before unquoting, so blanks inside the quotes are kept.
  linha.valor = SemAspas(AparaBrancos(aparada.substr(igual + 1)));
  return linha;
}

bool TemQuebra(const std::string& texto) {
  return texto.find_first_of("\r\n") != std::string::npos;
}

// A value with a line break would end its line early and let the rest be
// read as new keys or sections, so names and values that could do that are
// refused instead of written.
void ValidarEntrada(const std::string& secao, const std::string& chave, const std::string& valor) {
  if (TemQuebra(secao) || secao.find(']') != std::string::npos || AparaBrancos(secao).empty()) {
    throw EZandrino("Nome de seção inválido para arquivo INI: \"" + secao + "\"");
  }
  // A key holding "=" would be split at that point when read back, and one starting with ";" or
  // "[" would be taken for a comment or a header.
  if (TemQuebra(chave) || chave.find('=') != std::string::npos || AparaBrancos(chave).empty() ||
      AparaBrancos(chave).front() == ';' || AparaBrancos(chave).front() == '[') {
    throw EZandrino("Nome de chave inválido para arquivo INI: \"" + chave + "\"");
  }
  if (TemQuebra(valor)) {
    throw EZandrino("O valor da chave \"" + chave + "\" não pode conter quebras de linha");
  }
}

}  // namespace

std::string AparaBrancos(const std::string& texto) { return Aparar(texto, " \t"); }

LinhasIni LinhasIni::DeTexto(const std::string& texto) {
  LinhasIni ini;
  size_t inicio = 0;
  if (texto.compare(0, kMarcaBom.size(), kMarcaBom) == 0) {
    ini.marcaBom_ = true;
    inicio = kMarcaBom.size();
  }
  // A final line break adds no empty line: "a\nb\n" and "a\nb" both give two lines, and Texto()
  // ends both with a break.
  while (inicio < texto.size()) {
    auto fim = texto.find('\n', inicio);
    std::string linha = texto.substr(inicio, fim == std::string::npos ? std::string::npos
                                                                       : fim - inicio);
    // Every CR before the LF: with only one removed, a line ending "\r\r\n"
    // kept a CR in its value that the next write and read then dropped.
    while (!linha.empty() && linha.back() == '\r') linha.pop_back();
    ini.linhas_.push_back(std::move(linha));
    if (fim == std::string::npos) break;
    inicio = fim + 1;
  }
  return ini;
}

std::string LinhasIni::Texto() const {
  std::string texto = marcaBom_ ? kMarcaBom : std::string();
  for (const auto& linha : linhas_) texto += linha + "\n";
  return texto;
}

// The range is half-open, from the header to the next header or the end of the text. Lines before
// the first header belong to no section and are never found.
std::optional<LinhasIni::Faixa> LinhasIni::ProcurarSecao(const std::string& secao) const {
  std::string procurada = AparaBrancos(secao);
  for (size_t i = 0; i < linhas_.size(); ++i) {
    Linha linha = Analisar(linhas_[i]);
    if (linha.tipo != Linha::Tipo::Secao || !IguaisSemCaixaAscii(linha.nome, procurada)) continue;
    size_t fim = i + 1;
    while (fim < linhas_.size() && Analisar(linhas_[fim]).tipo != Linha::Tipo::Secao) ++fim;
    return Faixa{i, fim};
  }
  return std::nullopt;
}

// The result is an index into linhas_, not into the range; inserting or erasing lines makes it
// stale.
std::optional<size_t> LinhasIni::ProcurarChave(const Faixa& faixa, const std::string& chave) const {
  std::string procurada = AparaBrancos(chave);
  for (size_t i = faixa.cabecalho + 1; i < faixa.fim; ++i) {
    Linha linha = Analisar(linhas_[i]);
    if (linha.tipo == Linha::Tipo::Chave && IguaisSemCaixaAscii(linha.nome, procurada)) return i;
  }
  return std::nullopt;
}

std::optional<std::string> LinhasIni::Ler(const std::string& secao,
                                          const std::string& chave) const {
  auto faixa = ProcurarSecao(secao);
  if (!faixa) return std::nullopt;
  auto indice = ProcurarChave(*faixa, chave);
  if (!indice) return std::nullopt;
  // A key present with nothing after "=" gives an empty string, not nullopt.
  return Analisar(linhas_[*indice]).valor;
}

void LinhasIni::Gravar(const std::string& secao, const std::string& chave,
                       const std::string& valor) {
  // Checked before anything is touched, so a refused name or value leaves the lines unchanged.
  ValidarEntrada(secao, chave, valor);
  auto faixa = ProcurarSecao(secao);
  if (!faixa) {
    linhas_.push_back("[" + AparaBrancos(secao) + "]");
    linhas_.push_back(AparaBrancos(chave) + "=" + valor);
    return;
  }
  if (auto indice = ProcurarChave(*faixa, chave)) {
    // The line is rebuilt from the stored name: writing 2 over "Key = 1" gives "Key=2".
    linhas_[*indice] = Analisar(linhas_[*indice]).nome + "=" + valor;
    return;
  }
  // After the section's last non-blank line, so the blank lines that set
  // the next section apart stay where they are.
  size_t posicao = faixa->fim;
  while (posicao > faixa->cabecalho + 1 && AparaBrancos(linhas_[posicao - 1]).empty()) --posicao;
  // With the header at 0, keys at 1 and 2, a blank line at 3 and the next header at 4, posicao
  // goes from 4 to 3 and the new key lands before the blank line.
  linhas_.insert(linhas_.begin() + static_cast<std::ptrdiff_t>(posicao),
                 AparaBrancos(chave) + "=" + valor);
}

// The result tells the caller whether the text changed; AlterarArquivo rewrites the file only on
// true.
bool LinhasIni::ApagarChave(const std::string& secao, const std::string& chave) {
  auto faixa = ProcurarSecao(secao);
  if (!faixa) return false;
  auto indice = ProcurarChave(*faixa, chave);
  if (!indice) return false;
  linhas_.erase(linhas_.begin() + static_cast<std::ptrdiff_t>(*indice));
  return true;
}

bool LinhasIni::ApagarSecao(const std::string& secao) {
  auto faixa = ProcurarSecao(secao);
  if (!faixa) return false;
  // The range runs up to the next header, so comments and blank lines before that header go too.
  linhas_.erase(linhas_.begin() + static_cast<std::ptrdiff_t>(faixa->cabecalho),
                linhas_.begin() + static_cast<std::ptrdiff_t>(faixa->fim));
  return true;
}

std::vector<std::string> LinhasIni::Secoes() const {
  std::vector<std::string> nomes;
  for (const auto& texto : linhas_) {
    Linha linha = Analisar(texto);
    if (linha.tipo != Linha::Tipo::Secao) continue;
    // Names are compared without regard to case, and the first spelling met is the one listed.
    bool repetida = std::any_of(nomes.begin(), nomes.end(), [&](const std::string& nome) {
      return IguaisSemCaixaAscii(nome, linha.nome);
    });
    if (!repetida) nomes.push_back(linha.nome);
  }
  return nomes;
}

std::vector<std::string> LinhasIni::Chaves(const std::string& secao) const {
  std::vector<std::string> nomes;
  auto faixa = ProcurarSecao(secao);
  if (!faixa) return nomes;
  // Only the first section of this name is listed, matching where Ler looks for its keys.
  for (size_t i = faixa->cabecalho + 1; i < faixa->fim; ++i) {
    Linha linha = Analisar(linhas_[i]);
    if (linha.tipo != Linha::Tipo::Chave) continue;
    bool repetida = std::any_of(nomes.begin(), nomes.end(), [&](const std::string& nome) {
      return IguaisSemCaixaAscii(nome, linha.nome);
    });
    if (!repetida) nomes.push_back(linha.nome);
  }
  return nomes;
}

bool LinhasIni::ExisteSecao(const std::string& secao) const {
  return ProcurarSecao(secao).has_value();
}

}  // namespace zandrino
