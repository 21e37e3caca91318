/*
 * Keeps the map from rate keys to totaliser codes and builds those keys. Typed text passes through
 * LerAliquota and then ChaveAliquota, so different spellings of a rate meet at one key.
 */
#include "fiscal_printer/informacao_ecf.h"

#include "platform/base/numeros.h"

namespace zandrino {

void TEquipamento::AddAliquota(const std::string& aliquota, const std::string& codAliqECF) {
  // Searching first keeps each key unique.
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

std::string ChaveAliquota(int64_t aliquotaCentesimos) {
  // "#,##0.00" in the shop's locale without its separators is simply the
  // hundredths; rates of 100 % or more keep all their digits.
  std::string digitos = FormatarEscalado(aliquotaCentesimos < 0 ? -aliquotaCentesimos : aliquotaCentesimos, 0,
                                         Separador::Virgula);
  // Padding precedes the sign: -50 becomes "-0050".
  if (digitos.size() < 4) digitos.insert(0, 4 - digitos.size(), '0');
  return aliquotaCentesimos < 0 ? "-" + digitos : digitos;
}

std::optional<int64_t> LerAliquota(const std::string& texto) {
  std::string t;
  // Inner spaces go too, so "1 8" reads as 18 %.
  for (char c : texto)
    if (c != ' ') t += c;
  return LerEscaladoLivre(t, 2);
}

std::string NormalizaAliquota(const std::string& texto) {
  auto centesimos = LerAliquota(texto);
  // "18" and "18,00" both give "1800".
  if (centesimos && *centesimos > 0) return ChaveAliquota(*centesimos);
  return texto;
}

}  // namespace zandrino
