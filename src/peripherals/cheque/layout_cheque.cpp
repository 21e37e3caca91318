#include "peripherals/cheque/layout_cheque.h"

#include <cstdint>

#include "platform/base/erro.h"
#include "platform/base/numeros.h"

namespace zandrino {
namespace {

const char* const kUnidades[] = {"",      "um",    "dois",     "três",     "quatro",   "cinco",    "seis",
                                 "sete",  "oito",  "nove",     "dez",      "onze",     "doze",     "treze",
                                 "quatorze", "quinze", "dezesseis", "dezessete", "dezoito", "dezenove"};
const char* const kDezenas[] = {"", "", "vinte", "trinta", "quarenta", "cinquenta", "sessenta", "setenta", "oitenta",
                                "noventa"};
const char* const kCentenas[] = {"",           "cento",      "duzentos",  "trezentos", "quatrocentos",
                                 "quinhentos", "seiscentos", "setecentos", "oitocentos", "novecentos"};

// 1 to 999.
std::string Centena(int n) {
  if (n == 100) return "cem";
  std::string s;
  auto junta = [&](const std::string& parte) {
    if (parte.empty()) return;
    s += (s.empty() ? "" : " e ") + parte;
  };
  junta(kCentenas[n / 100]);
  int resto = n % 100;
  if (resto < 20) {
    junta(kUnidades[resto]);
  } else {
    junta(kDezenas[resto / 10]);
    junta(kUnidades[resto % 10]);
  }
  return s;
}

std::string Inteiro(long long n) {
  const long long milhoes = n / 1000000, milhares = (n / 1000) % 1000, unidades = n % 1000;
  std::string s;
  // "mil e cem", "um milhão e cem mil", but "mil cento e um" and "um milhão
  // mil e um": "e" joins the last group only, when it is below a hundred or
  // whole hundreds.
  auto junta = [&](const std::string& parte, long long grupo, bool ultimo) {
    if (s.empty()) s = parte;
    else s += (ultimo && (grupo < 100 || grupo % 100 == 0)) ? " e " + parte : " " + parte;
  };
  if (milhoes) junta(Centena(static_cast<int>(milhoes)) + (milhoes == 1 ? " milhão" : " milhões"), milhoes, false);
  if (milhares) junta(milhares == 1 ? "mil" : Centena(static_cast<int>(milhares)) + " mil", milhares, unidades == 0);
  if (unidades) junta(Centena(static_cast<int>(unidades)), unidades, true);
  return s;
}

const char* const kMeses[] = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                              "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};

// Characters on screen, counting a UTF-8 sequence once.
size_t Largura(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

std::string ValorPorExtenso(Dinheiro valor) {
  constexpr int64_t kLimite = int64_t{1000000000} * 100;  // a billion reais, in cents
  const int64_t centavos = valor.Centavos();
  if (centavos < 1 || centavos >= kLimite)
    throw EZandrino("Valor do cheque fora do intervalo: " + FormatarDinheiro(valor, Separador::Virgula, '.'));
  long long reais = centavos / 100;
  int resto = static_cast<int>(centavos % 100);
  std::string s;
  if (reais) {
    s = Inteiro(reais);
    bool soMilhoes = reais % 1000000 == 0;
    s += reais == 1 ? " real" : soMilhoes ? " de reais" : " reais";
  }
  if (resto) {
    if (!s.empty()) s += " e ";
    s += Centena(resto) + (resto == 1 ? " centavo" : " centavos");
  }
  return s;
}

std::string TextoChequeComum(const ImpressaoCheque& c) {
  constexpr size_t kColunas = 68;
  const std::string numero = "#" + FormatarDinheiro(c.valor, Separador::Virgula) + "#";
  std::string extenso = "(" + ValorPorExtenso(c.valor) + ")";
  // Two lines for the words; what is left of them is filled with asterisks.
  std::string linha1, linha2;
  for (size_t inicio = 0; inicio < extenso.size();) {
    size_t fim = extenso.find(' ', inicio);
    std::string palavra = extenso.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
    std::string& alvo = linha2.empty() && Largura(linha1) + Largura(palavra) + 1 <= kColunas - 8 ? linha1 : linha2;
    alvo += (alvo.empty() ? "" : " ") + palavra;
    if (fim == std::string::npos) break;
    inicio = fim + 1;
  }
  auto preenche = [&](std::string s, size_t recuo) {
    std::string l = std::string(recuo, ' ') + s + (s.empty() ? "" : " ");
    while (Largura(l) < kColunas) l += '*';
    return l;
  };
  TPartesDataHora d = c.data.Partes();
  const std::string data = c.cidade + ", " + std::to_string(d.Dia) + " de " + kMeses[(d.Mes + 11) % 12] + " de " +
                           std::to_string(d.Ano);
  std::string t;
  t += "\n";
  t += std::string(kColunas - numero.size(), ' ') + numero + "\n";
  t += "\n";
  t += preenche(linha1, 8) + "\n";
  t += preenche(linha2, 0) + "\n";
  t += "\n";
  t += "\n";  // payee
  t += "\n";
  t += std::string(kColunas > Largura(data) ? kColunas - Largura(data) : 0, ' ') + data + "\n";
  return t;
}

}  // namespace zandrino
