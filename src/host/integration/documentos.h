#pragma once
#include <string>

namespace zandrino {

// Keeps the characters of "1234567890ISENTO" (case-sensitive), in order: state
// registrations may read "ISENTO".
std::string SomenteNumeros(const std::string& texto);
// Keeps only 0 to 9.
std::string ApenasDigitos(const std::string& texto);
// Puts "0" in front until the text has at least `tamanho` characters.
std::string CompletaZeros(const std::string& texto, int tamanho);

// Modulo-11 check digits of CPF and CNPJ. Never raise.
bool ValidaCPF(const std::string& texto);
bool ValidaCNPJ(const std::string& texto);
// A text of exactly 11 characters is a CPF; anything else is tested as a CNPJ.
bool ValidaCPFCNPJ(const std::string& texto);

// "11222333000181" -> "11.222.333/0001-81" (digits only, left-padded to 13).
std::string FormataCNPJ(const std::string& texto);

}  // namespace zandrino
