#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace zandrino::limites_ecf {

// Capacities of a fiscal printer. A real ECF keeps every field and totaliser
// in a fixed number of digits and refuses a command whose value does not fit
// (it never wraps round); the widths below are those of the MFD records of
// Ato COTEPE/ICMS 17/04 (E02 GT, E13 totalisers, E14 coupon, E15 item), which
// every model has to be able to write.

// Item texts (E15: code 14, description 100, unit 3 characters). Longer texts
// are cut, as the devices do.
constexpr size_t kCodigoItem = 14;
constexpr size_t kDescricaoItem = 100;
constexpr size_t kUnidadeItem = 3;
// Consumer identification printed on the coupon (E14: name 40, document 14
// digits; formatted CPF/CNPJ texts take up to 18) and the address line.
constexpr size_t kDocumentoConsumidor = 18;
constexpr size_t kNomeConsumidor = 40;
constexpr size_t kEnderecoConsumidor = 80;

// Item: quantity 7 digits with 3 decimals, unit price 8 digits with 2
// decimals (E15), item and coupon totals 12 digits with 2 decimals.
constexpr int64_t kQuantidadeMil = 9'999'999;               // 9.999,999
constexpr int64_t kValorUnitarioCentavos = 99'999'999;      // 999.999,99
constexpr int64_t kValorItemCentavos = 999'999'999'999;     // 9.999.999.999,99
constexpr int64_t kTotalCupomCentavos = 999'999'999'999;    // 9.999.999.999,99
// A day's totaliser (gross sales, each rate, payment forms, non-fiscal
// operations): 13 digits with 2 decimals (E13).
constexpr int64_t kTotalizadorDiaCentavos = 9'999'999'999'999;
// The grand total (GT): 18 digits with 2 decimals (E02). It only grows.
constexpr int64_t kGrandeTotalCentavos = 999'999'999'999'999'999;
// Counters: COO, CCF, GNF and GRG have 6 digits; CDC, CRZ and CRO 4.
constexpr int kContador6 = 999'999;
constexpr int kContador4 = 9'999;

// A text as the device prints it in one field: control characters (CR, LF,
// ESC, any byte below 0x20 and DEL) become blanks, so no text can start a
// line or a command of its own, and it is cut to `maximo` characters (UTF-8
// characters, never half of one).
std::string TextoDeCampo(const std::string& texto, size_t maximo);

// The same for a text printed as a line of a report or receipt: control
// characters become blanks, no length limit (the tape wraps).
std::string TextoDeLinha(const std::string& texto);

}  // namespace zandrino::limites_ecf
