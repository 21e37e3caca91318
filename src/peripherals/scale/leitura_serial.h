#pragma once
#include <cstdint>
#include <string>

namespace zandrino {

// The weight in a continuous scale's text, by the rules of the serial path.
// `texto` is the bytes as received (one byte per character: 0xB0 to 0xB9 are
// the digits sent with the parity bit set, 0xAE the point, 0xF0 the "p");
// `decimal` is the BALANCA/DECIMAL setting (D); `fimLinha` is always CR.
// Returns -1 for the "no weight" frame of some scales.
double PegaPesoBalanca(const std::string& texto, char fimLinha, int decimal);

// The answer text of an on-request scale (the serial path's protocol 1).
// For `tipo` 0 and 2 the text must be a number, otherwise the conversion
// error is raised.
std::string TextoPesoSobRequisicao(const std::string& recebido, int tipo);

// A number as the system writes it: the general form with up to 15
// significant digits and "," as the decimal separator (1.25 is "1,25",
// 0.00001 is "1E-5"). The double's shortest text is what gets rounded, so
// 0.1 + 0.2 is "0,3" and a weight keeps the digits the scale sent. Raises
// EZandrino for NaN and infinities.
std::string TextoDecimal(double valor);

// The same for an exact decimal: the digits (leading zeros allowed) times
// ten to the power `expoente`, so ("01250", -3) is "1,25".
std::string TextoGeral(bool negativo, std::string digitos, int expoente);

// Reads a decimal text with "," as separator (also "." when no "," is
// there); raises the conversion error "'x' is not a valid floating point value".
double LerDecimal(const std::string& texto);

}  // namespace zandrino
