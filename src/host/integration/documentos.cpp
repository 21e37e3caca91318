/*
 * Filters, pads, validates and formats Brazilian document numbers held as text. The two validators
 * work alike: they refuse some fixed texts, strip punctuation, require the exact length, then
 * recompute both check digits from the leading digits and compare the whole number. No function
 * changes its input or keeps state between calls.
 */
#include "host/integration/documentos.h"

#include <vector>

namespace zandrino {

std::string SomenteNumeros(const std::string& texto) {
  static const std::string permitidos = "1234567890ISENTO";
  std::string resultado;
  for (char c : texto)
    if (permitidos.find(c) != std::string::npos) resultado += c;
  return resultado;
}

std::string ApenasDigitos(const std::string& texto) {
  std::string resultado;
  for (char c : texto)
    if (c >= '0' && c <= '9') resultado += c;
  return resultado;
}

std::string CompletaZeros(const std::string& texto, int tamanho) {
  // Returning here for long texts, and for a negative `tamanho`, keeps the subtraction below from
  // going under zero.
  if (static_cast<int>(texto.size()) >= tamanho) return texto;
  return std::string(tamanho - texto.size(), '0') + texto;
}

namespace {

// One modulo-11 check digit over `digitos` with the given weights.
char DigitoVerificador(const std::string& digitos, const std::vector<int>& pesos) {
  // `digitos` must hold only digits and at least as many as there are weights; callers check this
  // first. For 112223330001 with the first CNPJ weights the sum is 102, the remainder 3 and the
  // digit 11 - 3 = 8. Remainders 0 and 1 give 0, since 11 - resto would not fit in one digit.
  int soma = 0;
  for (size_t i = 0; i < pesos.size(); ++i) soma += (digitos[i] - '0') * pesos[i];
  int resto = soma % 11;
  return static_cast<char>('0' + (resto < 2 ? 0 : 11 - resto));
}

bool SoDigitos(const std::string& texto) {
  for (char c : texto)
    if (c < '0' || c > '9') return false;
  return !texto.empty();
}

// Characters, not bytes: a CPF typed with an accented letter is still "11 long".
size_t Caracteres(const std::string& texto) {
  size_t n = 0;
  for (unsigned char c : texto)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

bool ValidaCPF(const std::string& texto) {
  for (const char* recusado : {"   .   .   -  ", "", "00000000000", "11111111111", "22222222222", "99999999999"})
    if (texto == recusado) return false;
  // SomenteNumeros also lets the capital letters of ISENTO through, so length alone proves nothing
  // and SoDigitos must still refuse them.
  std::string cpf = SomenteNumeros(texto);
  if (cpf.size() != 11 || !SoDigitos(cpf)) return false;
  std::string calculado = cpf.substr(0, 9);
  calculado += DigitoVerificador(calculado, {10, 9, 8, 7, 6, 5, 4, 3, 2});
  calculado += DigitoVerificador(calculado, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2});
  return calculado == cpf;
}

bool ValidaCNPJ(const std::string& texto) {
  for (const char* recusado : {"  .   .   /    -", "", "00000000000000"})
    if (texto == recusado) return false;
  std::string cnpj = SomenteNumeros(texto);
  if (cnpj.size() != 14 || !SoDigitos(cnpj)) return false;
  std::string calculado = cnpj.substr(0, 12);
  calculado += DigitoVerificador(calculado, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
  // The second digit covers the first one too, hence thirteen weights and the need to append in
  // this order. For 1122233300018 the sum is 120, the remainder 10 and the digit 1, which
  // completes 11222333000181.
  calculado += DigitoVerificador(calculado, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
  return calculado == cnpj;
}

bool ValidaCPFCNPJ(const std::string& texto) {
  return Caracteres(texto) == 11 ? ValidaCPF(texto) : ValidaCNPJ(texto);
}

std::string FormataCNPJ(const std::string& texto) {
  std::string d = CompletaZeros(ApenasDigitos(texto), 13);
  auto parte = [&](size_t inicio, size_t tamanho) { return inicio < d.size() ? d.substr(inicio, tamanho) : ""; };
  // The pieces cover positions 0 to 13, so digits past the fourteenth are left out.
  return parte(0, 2) + "." + parte(2, 3) + "." + parte(5, 3) + "/" + parte(8, 4) + "-" + parte(12, 2);
}

}  // namespace zandrino
