#include "host/log/mascara_segredos.h"

#include <cctype>

#include "host/core/requisicao.h"

namespace zandrino {
namespace {

constexpr const char* kMascara = "***";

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
      } else if (valor.find('%') != std::string::npos) {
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
  static const char* const kNomes[] = {"senha",  "password", "passwd", "pwd",      "token",  "chave",
                                       "secret", "segredo",  "authorization", "cartao", "cartão", "card",
                                       "cvv",    "cvc",      "trilha", "track",    "pin"};
  const std::string minusculo = Minusculas(Decodificar(nome));
  for (const char* secreto : kNomes)
    if (minusculo.find(secreto) != std::string::npos) return true;
  return false;
}

std::string MascararSeSegredo(const std::string& nome, const std::string& valor) {
  if (valor.empty() || !NomeSecreto(nome)) return valor;
  if (Minusculas(Decodificar(nome)).find("authorization") == std::string::npos) return kMascara;
  auto espaco = valor.find(' ');
  if (espaco == std::string::npos) espaco = valor.find('+');
  if (espaco == std::string::npos) espaco = valor.find("%20");
  return espaco == std::string::npos ? kMascara : valor.substr(0, espaco) + " " + kMascara;
}

std::string MascararConsulta(const std::string& consulta) {
  std::string saida;
  size_t inicio = 0;
  while (inicio <= consulta.size()) {
    size_t fim = consulta.find('&', inicio);
    if (fim == std::string::npos) fim = consulta.size();
    std::string par = consulta.substr(inicio, fim - inicio);
    size_t igual = par.find('=');
    if (igual != std::string::npos)
      par = par.substr(0, igual + 1) + MascararSeSegredo(par.substr(0, igual), par.substr(igual + 1));
    if (inicio > 0) saida += '&';
    saida += par;
    inicio = fim + 1;
  }
  return saida;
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
