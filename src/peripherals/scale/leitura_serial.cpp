#include "peripherals/scale/leitura_serial.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/base/erro.h"
#include "platform/base/numeros.h"

namespace zandrino {
namespace {

constexpr char SOH = 0x01, STX = 0x02, ETX = 0x03, CR = 0x0D, LF = 0x0A;
constexpr auto npos = std::string::npos;

bool Tem(const std::string& t, const std::string& s) { return t.find(s) != npos; }
std::string S(std::initializer_list<char> cs) { return std::string(cs); }

// Delphi-style Copy with a 0-based start: never throws, clips at the ends.
std::string Trecho(const std::string& t, size_t inicio, size_t quantos = npos) {
  if (inicio >= t.size()) return "";
  return t.substr(inicio, quantos);
}

std::string Remover(std::string t, const std::string& alvo) {
  for (size_t p; (p = t.find(alvo)) != npos;) t.erase(p, alvo.size());
  return t;
}

std::string Maiusculas(std::string t) {
  for (auto& c : t)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return t;
}

std::string Aparado(const std::string& t) {
  size_t a = t.find_first_not_of(" \t\r\n");
  if (a == npos) return "";
  size_t b = t.find_last_not_of(" \t\r\n");
  return t.substr(a, b - a + 1);
}

// The digits sent with the parity bit set (rules 2 and 3): ±²´·¸ only.
std::string TrocarParidade(std::string w) {
  for (auto& c : w) {
    switch (static_cast<unsigned char>(c)) {
      case 0xB1: c = '1'; break;
      case 0xB2: c = '2'; break;
      case 0xB4: c = '4'; break;
      case 0xB7: c = '7'; break;
      case 0xB8: c = '8'; break;
      default: break;
    }
  }
  return w;
}

bool TemParidadeSimples(const std::string& t) {
  for (unsigned char c : t)
    if (c == 0xB1 || c == 0xB2 || c == 0xB4 || c == 0xB7 || c == 0xB8) return true;
  return false;
}

// After `marcador` (at most 15 characters), up to before the first CR.
std::string AteCR(const std::string& t, const std::string& marcador) {
  std::string resto = Trecho(t, t.find(marcador) + marcador.size(), 15);
  size_t cr = resto.find(CR);
  return cr == npos ? "" : resto.substr(0, cr);
}

bool NumeroNaoZero(const std::string& w) {
  try {
    return LerDecimal(Aparado(w)) != 0;
  } catch (const EZandrino&) {
    return false;
  }
}

// Text between `inicio` and the next "KG" after it (without regard to case).
std::string AteKG(const std::string& t, size_t inicio) {
  std::string resto = Trecho(t, inicio);
  size_t kg = Maiusculas(resto).find("KG");
  return kg == npos ? resto : resto.substr(0, kg);
}

// Step 3: the first rule that applies sets W (the caller has W of step 1).
std::string Regras(std::string t, std::string w) {
  const std::string stx(1, STX);
  if (Tem(t, stx + "}0 ") || Tem(t, stx + "}8 ") || Tem(t, stx + "}1 ") || Tem(t, stx + "}9 ") ||
      Tem(t, stx + "t0 ")) {
    if (Tem(t, stx + "}8 ") || Tem(t, stx + "}9 ")) return "";
    if (Tem(t, stx + "t0 ")) return Trecho(t, t.find(stx + "t") + 3, 9);
    return Trecho(t, t.find(stx + "}") + 3, 6);
  }
  const std::string rule2 = S({'+', static_cast<char>(0xF0), '`', '0'});
  if (Tem(t, rule2)) {
    size_t p = t.find(rule2);
    if (!TemParidadeSimples(t)) return Trecho(t, p + 3, 10);
    return TrocarParidade(Trecho(t, p + 3, 8));
  }
  if (Tem(t, "+q`0")) {
    size_t p = t.find("+q`0");
    if (!TemParidadeSimples(t)) return Trecho(t, p + 2, 10);
    return TrocarParidade(Trecho(t, p + 3, 8));
  }
  const std::string stxGrau = S({STX, static_cast<char>(0xB0)});
  const char registrado = static_cast<char>(0xAE);
  if (Tem(t, stxGrau) && t.find(registrado) != npos) {
    t = Trecho(t, t.find(stxGrau), 10);
    for (auto& c : t) {
      unsigned char u = static_cast<unsigned char>(c);
      if (u >= 0xB0 && u <= 0xB9) c = static_cast<char>('0' + (u - 0xB0));
    }
    size_t r = t.find(registrado);
    int64_t inteiro = 0;
    if (r != npos) inteiro = LerInteiro(t.substr(1, r - 1)).value_or(0);
    std::string f = (Aparado(r == npos ? "" : Trecho(t, r + 1, 2)) + "00").substr(0, 2);
    char b[32];
    std::snprintf(b, sizeof b, "%04lld", static_cast<long long>(inteiro));
    return b + f;
  }
  if (Tem(t, stx) && Tem(t, "3p`")) return Remover(Trecho(t, t.find("3p`") + 3, 12), ".");
  if (Tem(t, stx) && Tem(t, ".")) return Remover(Trecho(t, t.find(stx) + 1, 6), ".");
  if (t.rfind(stx + "l8 ", 0) == 0) return "-1";
  if (t.rfind(stx + "l0 ", 0) == 0) return Trecho(t, 4, 7);
  if (Tem(t, S({'E', STX, SOH}))) return t.substr(0, t.find(S({'E', STX})) + 1);
  if (Tem(t, S({CR, '@'})) || Tem(t, S({CR, 'A'})) || Tem(t, S({CR, 'H'})) || Tem(t, S({CR, 'O'}))) return "00000";
  if (Tem(t, S({CR, 'D'}))) return AteCR(t, S({CR, 'D'}));
  if (Tem(t, "D")) return w;
  if (Tem(t, S({CR, 'E'}))) return AteCR(t, S({CR, 'E'}));
  if (Tem(t, "E")) return AteCR(t, "E");
  if (!w.empty() && !Tem(t, stx + "40 ") && !Tem(t, stx + "48 ")) return w;
  const std::string etxStx = S({ETX, STX});
  if (Tem(t, etxStx)) {
    size_t a = t.find(etxStx) + 2;
    size_t b = t.find(etxStx, a);
    return Remover(b == npos ? "" : t.substr(a, b - a), "P+");
  }
  if (Tem(t, stx + "40 ") && !Tem(t, stx + "48 ")) {
    t = Trecho(t, t.find("40 ") + 4);
    size_t s = t.find(STX);
    if (s != npos && s > 0) t = t.substr(0, s);
    return t;
  }
  if (Tem(t, stx + "48 ")) return "";
  const std::string m = Maiusculas(t);
  if (Tem(m, "KG PL:")) {
    w = AteKG(t, m.find("KG PL:") + 6);
    if (NumeroNaoZero(w)) return w;
    if (Tem(m, "PB:")) return AteKG(t, m.find("PB:") + 6);
    return w;
  }
  if (Tem(m, "PB:")) return AteKG(t, m.find("PB:") + 6);
  t = Remover(t, S({CR, LF, '0'}));
  w = Trecho(t, t.find(',') == npos ? 1 : t.find(',') + 2);
  size_t virgula = w.find(',');
  return virgula == npos ? "" : w.substr(0, virgula + 1);
}

}  // namespace

double PegaPesoBalanca(const std::string& texto, char fimLinha, int decimal) {
  const std::string& t = texto;
  int d = decimal;
  size_t cr = t.find(fimLinha);
  std::string w = Trecho(t, cr == npos ? 1 : cr + 2);
  size_t cr2 = w.find(fimLinha);
  w = cr2 == npos ? "" : w.substr(0, cr2 + 1);

  if (t.size() >= 2 && t.front() == STX && t.back() == ETX) {
    w = t.substr(1, t.size() - 2);
    if (d == 0) d = 3;
  } else {
    w = Regras(t, w);
  }

  if (w == "-1") return -1;
  std::string digitos;
  for (char c : w)
    if (c >= '0' && c <= '9') digitos += c;
  // The comma becomes character number (length - D), 1-based: D + 1 digits
  // follow it.
  long long posicao = static_cast<long long>(digitos.size()) - d;
  size_t em = posicao < 1 ? 0 : std::min<size_t>(static_cast<size_t>(posicao - 1), digitos.size());
  digitos.insert(em, ",");
  return LerDecimal("0" + digitos);
}

std::string TextoPesoSobRequisicao(const std::string& r, int tipo) {
  std::string v;
  if (Tem(r, "P+")) {
    v = Trecho(r, r.find('+') + 1, 10);
    size_t etx = v.find(ETX);
    v = etx == npos ? "" : v.substr(0, etx);
  } else if (Tem(r, "IIIII")) {
    v = "";
  } else {
    // The digits are thousandths of a kilogram: the text is written from
    // them, so no digit the scale sent is lost on the way.
    std::string digitos;
    for (char c : r)
      if (c >= '0' && c <= '9') digitos += c;
    v = TextoGeral(false, digitos.empty() ? "0" : digitos, -3);
  }
  if (tipo == 0 || tipo == 2) LerDecimal(v);
  return v;
}

std::string TextoGeral(bool negativo, std::string digitos, int expoente) {
  size_t primeiro = digitos.find_first_not_of('0');
  if (primeiro == npos) return "0";
  digitos.erase(0, primeiro);
  auto semZerosFinais = [&] {
    while (digitos.size() > 1 && digitos.back() == '0') {
      digitos.pop_back();
      ++expoente;
    }
  };
  semZerosFinais();
  // Fifteen significant digits, the last one rounded half away from zero.
  constexpr size_t kSignificativos = 15;
  if (digitos.size() > kSignificativos) {
    const bool sobe = digitos[kSignificativos] >= '5';
    expoente += static_cast<int>(digitos.size() - kSignificativos);
    digitos.resize(kSignificativos);
    if (sobe) {
      size_t i = digitos.size();
      while (i > 0 && digitos[i - 1] == '9') digitos[--i] = '0';
      if (i == 0) {
        digitos.insert(digitos.begin(), '1');
        digitos.pop_back();
        ++expoente;
      } else {
        ++digitos[i - 1];
      }
    }
    semZerosFinais();
  }
  const int tamanho = static_cast<int>(digitos.size());
  const int cientifico = tamanho - 1 + expoente;  // the power of ten of the first digit
  std::string s = negativo ? "-" : "";
  if (cientifico < -4 || cientifico >= static_cast<int>(kSignificativos)) {
    // "1E-5", "1,5E20": the system's exponent has no "+" and no leading zeros.
    s += digitos[0];
    if (tamanho > 1) s += "," + digitos.substr(1);
    s += "E" + std::string(cientifico < 0 ? "-" : "") + std::to_string(std::abs(cientifico));
  } else if (expoente >= 0) {
    s += digitos + std::string(static_cast<size_t>(expoente), '0');
  } else if (tamanho + expoente > 0) {
    const size_t inteiros = static_cast<size_t>(tamanho + expoente);
    s += digitos.substr(0, inteiros) + "," + digitos.substr(inteiros);
  } else {
    s += "0," + std::string(static_cast<size_t>(-(tamanho + expoente)), '0') + digitos;
  }
  return s;
}

std::string TextoDecimal(double valor) {
  if (!std::isfinite(valor)) throw EZandrino("Peso fora da faixa: " + TextoDouble(valor));
  // The shortest text that reads back to the same double ("1.25", "1e-05",
  // "1.2345e+20"), taken apart into its digits and its power of ten.
  std::string t = TextoDouble(valor);
  const bool negativo = !t.empty() && t[0] == '-';
  if (negativo) t.erase(0, 1);
  int expoente = 0;
  if (size_t e = t.find('e'); e != npos) {
    expoente = static_cast<int>(LerInteiro(t.substr(e + 1)).value_or(0));
    t.resize(e);
  }
  if (size_t ponto = t.find('.'); ponto != npos) {
    expoente -= static_cast<int>(t.size() - ponto - 1);
    t.erase(ponto, 1);
  }
  return TextoGeral(negativo, t, expoente);
}

double LerDecimal(const std::string& texto) {
  const std::string erro = "'" + texto + "' is not a valid floating point value";
  std::string t = Aparado(texto);
  bool temVirgula = t.find(',') != npos;
  std::string c;
  size_t marcas = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    char ch = t[i];
    if (ch == ',' || (ch == '.' && !temVirgula)) {
      c += '.';
      ++marcas;
    } else if (std::isdigit(static_cast<unsigned char>(ch)) || ((ch == '-' || ch == '+') && i == 0)) {
      c += ch;
    } else {
      throw EZandrino(erro);
    }
  }
  if (marcas > 1) throw EZandrino(erro);
  // Only digits, one point and a leading sign are left: no exponent reaches
  // the reader, and a text past a double's range is refused like any other.
  auto valor = LerDouble(c, Separador::Ponto);
  if (!valor) throw EZandrino(erro);
  return *valor;
}

}  // namespace zandrino
