#include "fiscal_printer/informacao_ecf.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zandrino {

void TEquipamento::AddAliquota(const std::string& aliquota, const std::string& codAliqECF) {
  for (auto& [chave, valor] : Aliquota)
    if (chave == aliquota) {
      valor = codAliqECF;
      return;
    }
  Aliquota.emplace_back(aliquota, codAliqECF);
}

std::string TEquipamento::RetornaCodAli(const std::string& aliquota) const {
  for (const auto& [chave, valor] : Aliquota)
    if (chave == aliquota) return valor;
  return "";
}

std::string ChaveAliquota(double aliquota) {
  // "#,##0.00" in the shop's locale without its separators is simply the
  // hundredths; rates of 100 % or more keep all their digits.
  long long centesimos = std::llround(aliquota * 100.0);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04lld", centesimos < 0 ? -centesimos : centesimos);
  return centesimos < 0 ? "-" + std::string(buf) : std::string(buf);
}

std::optional<double> LerNumeroAliquota(const std::string& texto) {
  std::string t;
  for (char c : texto) {
    if (c == ' ') continue;
    t += c == ',' ? '.' : c;
  }
  if (t.empty()) return std::nullopt;
  char* fim = nullptr;
  double v = std::strtod(t.c_str(), &fim);
  if (fim == t.c_str() || *fim != '\0' || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string NormalizaAliquota(const std::string& texto) {
  auto numero = LerNumeroAliquota(texto);
  if (numero && *numero > 0) return ChaveAliquota(*numero);
  return texto;
}

}  // namespace zandrino
