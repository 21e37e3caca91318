#pragma once
#include <string>

#include "peripherals/scale/modelos_balanca.h"

namespace zandrino {

enum class EstadoPeso { Estavel, Instavel, Negativo, Sobrecarga };

struct LeituraBalanca {
  EstadoPeso estado = EstadoPeso::Estavel;
  double peso = 0;  // kg, when stable
};

// The values a weight read gives for the states that carry no weight.
constexpr double kPesoInstavel = -1;
constexpr double kPesoNegativo = -2;
constexpr double kPesoSobrecarga = -10;

// True when the bytes received so far hold a whole answer of the protocol.
bool RespostaBalancaCompleta(const ProtocoloBalanca& protocolo, const std::string& recebido);

// Decodes a whole answer. Raises EZandrino "Resposta inválida da balança: ..."
// for bytes that are not an answer of the protocol.
LeituraBalanca DecodificarPeso(const ProtocoloBalanca& protocolo, const std::string& resposta);

// The reading as one number: the weight, or one of the state values above.
double PesoInformado(const LeituraBalanca& leitura);

// Bytes shown in a message: control bytes as <STX>, <ETX>, <0x..>.
std::string BytesLegiveis(const std::string& bytes);

}  // namespace zandrino
