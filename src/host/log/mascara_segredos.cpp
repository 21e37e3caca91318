#include "host/log/mascara_segredos.h"

#include <cctype>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "host/core/requisicao.h"
#include "platform/base/texto.h"

namespace zandrino {
namespace {

constexpr const char* kMascara = "***";
// Decoded secrets shorter than this are masked only where their name stands.
constexpr size_t kMenorSegredoProcurado = 4;

enum class Comparacao { Contem, Igual };

// The one table of secret names, compared in lower case after
// percent-decoding: `Contem` anywhere in the name ("FSenhaOperador",
// "nrCartaoPresente"), `Igual` as the whole name (short names that are parts
// of harmless ones: "csc" in "idCSC").
struct NomeSecretoTabela {
  const char* nome;
  Comparacao comparacao;
};
constexpr NomeSecretoTabela kNomesSecretos[] = {
    {"senha", Comparacao::Contem},           {"password", Comparacao::Contem},
    {"passwd", Comparacao::Contem},          {"pwd", Comparacao::Contem},
    {"token", Comparacao::Contem},           {"chave", Comparacao::Contem},
    {"secret", Comparacao::Contem},          {"segredo", Comparacao::Contem},
    {"authorization", Comparacao::Contem},   {"cartao", Comparacao::Contem},
    {"cartão", Comparacao::Contem},          {"card", Comparacao::Contem},
    {"cvv", Comparacao::Contem},             {"cvc", Comparacao::Contem},
    {"trilha", Comparacao::Contem},          {"track", Comparacao::Contem},
    {"pin", Comparacao::Contem},             {"codigodeativacao", Comparacao::Contem},  // SAT activation code
    {"codigoativacao", Comparacao::Contem},  {"csc", Comparacao::Igual},  // NFC-e taxpayer security code
    {"fcsc", Comparacao::Igual},             {"emp_csrt", Comparacao::Igual},  // technical responsible's code
    {"femp_csrt", Comparacao::Igual},        {"csrt", Comparacao::Igual},
};

// Names the shop declared secret (LOG/CamposSecretos, such as signAc), whole names.
std::shared_mutex& GuardaAdicionais() {
  static auto* guarda = new std::shared_mutex;
  return *guarda;
}
std::vector<std::string>& Adicionais() {
  static auto* nomes = new std::vector<std::string>;
  return *nomes;
}

int ValorHex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-decoding as forms and queries use it ("+" is a blank); a broken
// escape is kept as it is.
std::string Decodificar(const std::string& texto) {
  std::string saida;
  saida.reserve(texto.size());
  for (size_t i = 0; i < texto.size(); ++i) {
    if (texto[i] == '%' && i + 2 < texto.size() && ValorHex(texto[i + 1]) >= 0 && ValorHex(texto[i + 2]) >= 0) {
      saida += static_cast<char>(ValorHex(texto[i + 1]) * 16 + ValorHex(texto[i + 2]));
      i += 2;
    } else {
      saida += texto[i] == '+' ? ' ' : texto[i];
    }
  }
  return saida;
}

std::string CodificarValor(const std::string& texto) {
  static const char* hex = "0123456789ABCDEF";
  std::string saida;
  for (unsigned char c : texto) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '*') {
      saida += static_cast<char>(c);
    } else {
      saida += '%';
      saida += hex[c >> 4];
      saida += hex[c & 15];
    }
  }
  return saida;
}

// Ends of a JSON string that starts at `inicio` (the opening quote): the
// index just past the closing quote, or the text's end when it was cut.
size_t FimString(const std::string& texto, size_t inicio, std::string* conteudo) {
  size_t i = inicio + 1;
  while (i < texto.size()) {
    char c = texto[i];
    if (c == '"') return i + 1;
    if (c == '\\' && i + 1 < texto.size()) {
      char e = texto[i + 1];
      if (e == 'u' && i + 5 < texto.size()) {
        int codigo = 0;
        bool ok = true;
        for (size_t k = i + 2; k < i + 6; ++k) {
          int v = ValorHex(texto[k]);
          if (v < 0) ok = false;
          codigo = codigo * 16 + (v < 0 ? 0 : v);
        }
        // Only ASCII matters for telling a key's name; the rest stays a mark.
        if (conteudo) *conteudo += ok && codigo < 0x80 ? static_cast<char>(codigo) : '?';
        i += 6;
        continue;
      }
      if (conteudo) *conteudo += e;
      i += 2;
      continue;
    }
    if (conteudo) *conteudo += c;
    ++i;
  }
  return texto.size();
}

bool Branco(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// JSON text (also cut short, or inside other text) with the values of secret
// keys replaced: a string by "***" in quotes, a number or literal by ***.
// Objects and arrays under a secret key are kept, their own keys decide.
std::string MascararJson(const std::string& texto) {
  std::string saida;
  saida.reserve(texto.size());
  size_t i = 0;
  while (i < texto.size()) {
    if (texto[i] != '"') {
      saida += texto[i++];
      continue;
    }
    std::string nome;
    size_t fim = FimString(texto, i, &nome);
    saida.append(texto, i, fim - i);
    i = fim;
    size_t j = i;
    while (j < texto.size() && Branco(texto[j])) ++j;
    if (j >= texto.size() || texto[j] != ':' || !NomeSecreto(nome)) continue;
    ++j;
    while (j < texto.size() && Branco(texto[j])) ++j;
    saida.append(texto, i, j - i);
    i = j;
    if (i >= texto.size()) break;
    if (texto[i] == '"') {
      i = FimString(texto, i, nullptr);
      saida += "\"***\"";
    } else if (texto[i] != '{' && texto[i] != '[') {
      while (i < texto.size() && texto[i] != ',' && texto[i] != '}' && texto[i] != ']' && !Branco(texto[i])) ++i;
      saida += kMascara;
    }
  }
  return saida;
}

bool ContemJson(const std::string& texto) { return texto.find('{') != std::string::npos || texto.find('[') != std::string::npos; }

// Percent-encoding with lower-case hexadecimal digits, as some clients write it.
std::string CodificarMinusculo(const std::string& texto) {
  std::string saida = CodificarValor(texto);
  for (size_t i = 0; i + 2 < saida.size(); ++i)
    if (saida[i] == '%') {
      saida[i + 1] = static_cast<char>(std::tolower(static_cast<unsigned char>(saida[i + 1])));
      saida[i + 2] = static_cast<char>(std::tolower(static_cast<unsigned char>(saida[i + 2])));
      i += 2;
    }
  return saida;
}

// The decoded values of the secret fields of form text, and of the secret
// keys of JSON inside its values, with an authorization's scheme left out.
void ColetarSegredosJson(const std::string& texto, std::vector<std::string>& segredos) {
  size_t i = 0;
  while (i < texto.size()) {
    if (texto[i] != '"') {
      ++i;
      continue;
    }
    std::string nome;
    i = FimString(texto, i, &nome);
    size_t j = i;
    while (j < texto.size() && Branco(texto[j])) ++j;
    if (j >= texto.size() || texto[j] != ':' || !NomeSecreto(nome)) continue;
    ++j;
    while (j < texto.size() && Branco(texto[j])) ++j;
    if (j < texto.size() && texto[j] == '"') {
      std::string valor;
      i = FimString(texto, j, &valor);
      if (!valor.empty()) segredos.push_back(valor);
    }
  }
}

void ColetarSegredos(const std::string& texto, std::vector<std::string>& segredos) {
  size_t inicio = 0;
  while (inicio <= texto.size()) {
    size_t fim = texto.find('&', inicio);
    if (fim == std::string::npos) fim = texto.size();
    const std::string par = texto.substr(inicio, fim - inicio);
    const size_t igual = par.find('=');
    if (igual != std::string::npos) {
      const std::string nome = Decodificar(par.substr(0, igual));
      std::string valor = Decodificar(par.substr(igual + 1));
      if (NomeSecreto(nome) && !valor.empty()) {
        segredos.push_back(valor);
        // The credential alone too, without its scheme.
        const auto espaco = valor.find(' ');
        if (espaco != std::string::npos && espaco + 1 < valor.size()) segredos.push_back(valor.substr(espaco + 1));
      } else if (ContemJson(valor)) {
        ColetarSegredosJson(valor, segredos);
      }
    }
    inicio = fim + 1;
  }
}

// Form fields (name=value&...) with secret values masked; a field whose
// decoded value is JSON text gets its own secret keys masked.
std::string MascararFormulario(const std::string& texto) {
  std::string saida;
  size_t inicio = 0;
  while (inicio <= texto.size()) {
    size_t fim = texto.find('&', inicio);
    if (fim == std::string::npos) fim = texto.size();
    std::string par = texto.substr(inicio, fim - inicio);
    size_t igual = par.find('=');
    if (igual != std::string::npos) {
      const std::string nome = par.substr(0, igual);
      const std::string valor = par.substr(igual + 1);
      if (NomeSecreto(Decodificar(nome))) {
        par = nome + "=" + MascararSeSegredo(Decodificar(nome), valor);
      } else if (valor.find('%') != std::string::npos || valor.find('+') != std::string::npos) {
        const std::string decodificado = Decodificar(valor);
        const std::string mascarado = MascararJson(decodificado);
        if (mascarado != decodificado) par = nome + "=" + CodificarValor(mascarado);
      }
    }
    if (inicio > 0) saida += '&';
    saida += par;
    inicio = fim + 1;
  }
  return saida;
}

bool PareceJson(const std::string& texto) {
  for (char c : texto) {
    if (Branco(c)) continue;
    return c == '{' || c == '[';
  }
  return false;
}

// Length of the longest prefix of at most `limite` bytes that does not end
// inside a UTF-8 character.
size_t CorteUtf8(const std::string& texto, size_t limite) {
  if (texto.size() <= limite) return texto.size();
  size_t corte = limite;
  while (corte > 0 && (static_cast<unsigned char>(texto[corte]) & 0xC0) == 0x80) --corte;
  return corte;
}

}  // namespace

bool NomeSecreto(const std::string& nome) {
  const std::string minusculo = Minusculas(Decodificar(nome));
  for (const auto& segredo : kNomesSecretos) {
    const bool achou = segredo.comparacao == Comparacao::Contem ? minusculo.find(segredo.nome) != std::string::npos
                                                                : minusculo == segredo.nome;
    if (achou) return true;
  }
  std::shared_lock leitura(GuardaAdicionais());
  for (const auto& adicional : Adicionais())
    if (minusculo == adicional) return true;
  return false;
}

void DefinirNomesSecretosAdicionais(const std::vector<std::string>& nomes) {
  std::vector<std::string> minusculos;
  for (const auto& nome : nomes) {
    std::string limpo = Minusculas(Aparar(nome));
    if (!limpo.empty()) minusculos.push_back(std::move(limpo));
  }
  std::unique_lock escrita(GuardaAdicionais());
  Adicionais() = std::move(minusculos);
}

std::string MascararSeSegredo(const std::string& nome, const std::string& valor) {
  if (valor.empty() || !NomeSecreto(nome)) return valor;
  if (Minusculas(Decodificar(nome)).find("authorization") == std::string::npos) return kMascara;
  // An authorization value keeps its scheme ("Basic ***") only when its first
  // word, once decoded, is a scheme's name: a Base64 credential holding "+"
  // (a blank once decoded) must not keep the part before it.
  const std::string decodificado = Decodificar(valor);
  const auto espaco = decodificado.find(' ');
  if (espaco == std::string::npos) return kMascara;
  const std::string esquema = decodificado.substr(0, espaco);
  static const char* const kEsquemas[] = {"basic", "bearer", "digest", "negotiate", "ntlm", "jwt"};
  for (const char* conhecido : kEsquemas)
    if (Minusculas(esquema) == conhecido) return esquema + " " + kMascara;
  return kMascara;
}

std::string MascararValorDecodificado(const std::string& nome, const std::string& valor) {
  if (NomeSecreto(nome)) {
    if (valor.empty()) return valor;
    // The decoded value's blanks are what "+" or "%20" were.
    std::string codificado = valor;
    for (char& c : codificado)
      if (c == ' ') c = '+';
    return MascararSeSegredo(nome, codificado);
  }
  return ContemJson(valor) ? MascararJson(valor) : valor;
}

std::vector<std::string> SegredosDaConsulta(const std::string& consulta) {
  std::vector<std::string> segredos;
  ColetarSegredos(consulta, segredos);
  return segredos;
}

void SegredosDoValor(const std::string& nome, const std::string& valor, std::vector<std::string>& segredos) {
  if (valor.empty()) return;
  if (NomeSecreto(nome)) {
    segredos.push_back(valor);
    const auto espaco = valor.find(' ');
    if (espaco != std::string::npos && espaco + 1 < valor.size()) segredos.push_back(valor.substr(espaco + 1));
  } else if (ContemJson(valor)) {
    ColetarSegredosJson(valor, segredos);
  }
}

std::string SemSegredos(std::string texto, const std::vector<std::string>& segredos) {
  for (const auto& segredo : segredos) {
    // Short values would hit unrelated text; they are masked where they stand.
    if (segredo.size() < kMenorSegredoProcurado) continue;
    std::string mais = segredo, espacoCodificado = segredo;
    for (char& c : mais)
      if (c == ' ') c = '+';
    std::string::size_type onde;
    while ((onde = espacoCodificado.find(' ')) != std::string::npos) espacoCodificado.replace(onde, 1, "%20");
    for (const std::string& forma : {segredo, CodificarValor(segredo), mais, espacoCodificado, CodificarMinusculo(segredo)})
      for (auto pos = texto.find(forma); !forma.empty() && pos != std::string::npos; pos = texto.find(forma, pos))
        texto.replace(pos, forma.size(), kMascara);
  }
  return texto;
}

std::string MascararConsulta(const std::string& consulta) {
  // Pairs by name and JSON inside values, then every decoded secret in each
  // encoding it may take in the same text.
  return SemSegredos(MascararJson(MascararFormulario(consulta)), SegredosDaConsulta(consulta));
}

std::string CorpoParaLog(const std::string& corpo) {
  const size_t corte = CorteUtf8(corpo, kLimiteCorpoLog);
  std::string texto = corpo.substr(0, corte);
  texto = PareceJson(texto) ? MascararJson(texto) : MascararJson(MascararFormulario(texto));
  if (corte < corpo.size()) texto += "[... " + std::to_string(corpo.size() - corte) + " bytes omitidos]";
  return texto;
}

std::string EscaparControles(const std::string& texto) {
  static const char* hex = "0123456789ABCDEF";
  std::string saida;
  saida.reserve(texto.size());
  for (unsigned char c : texto) {
    if (c == '\r') saida += "\\r";
    else if (c == '\n') saida += "\\n";
    else if (c == '\t') saida += "\\t";
    else if (c < 0x20 || c == 0x7F) {
      saida += "\\x";
      saida += hex[c >> 4];
      saida += hex[c & 15];
    } else {
      saida += static_cast<char>(c);
    }
  }
  return saida;
}

}  // namespace zandrino
