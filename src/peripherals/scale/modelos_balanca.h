#pragma once
#include <optional>
#include <string>

namespace zandrino {

// How a model frames its weight answer.
enum class QuadroBalanca {
  // STX, a fixed count of digits, ETX; a whole field of "I", "N" or "S"
  // reports an unstable, negative or overloaded weight (Toledo's P03 frame,
  // also used by Filizola and by scales in their Toledo-compatible mode).
  DigitosFixos,
  // A text line up to CR or ETX holding the weight with its decimal mark,
  // optionally a "-" sign, a label before it and "kg" after it; the same
  // status fields as above.
  TextoComPeso,
};

// Our protocol of one scale model: what we send and how the answer is read.
struct ProtocoloBalanca {
  std::string pedido;  // bytes that ask for the weight
  QuadroBalanca quadro;
  int digitos = 0;     // DigitosFixos: digits of the weight field
  int decimais = 3;    // DigitosFixos: implied decimals (kg)
};

// Number of models of the list (indexes 0 to 36).
constexpr int kQuantidadeModelosBalanca = 37;

// The model's name of the list ("balToledo"); empty for an index outside it.
std::string NomeModeloBalanca(int indice);

// Our driver of the model, when we have one.
std::optional<ProtocoloBalanca> ProtocoloDoModelo(int indice);

}  // namespace zandrino
