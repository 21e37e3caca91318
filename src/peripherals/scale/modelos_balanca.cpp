#include "peripherals/scale/modelos_balanca.h"

#include <array>

namespace zandrino {
namespace {

constexpr std::array<const char*, kQuantidadeModelosBalanca> kNomes = {
    "balNenhum",         "balFilizola",          "balToledo",          "balToledo2090",
    "balToledo2180",     "balUrano",             "balLucasTec",        "balMagna",
    "balDigitron",       "balMagellan",          "balUranoPOP",        "balLider",
    "balRinnert",        "balMuller",            "balSaturno",         "balAFTS",
    "balGenerica",       "balLibratek",          "balMicheletti",      "balAlfa",
    "balToledo9091_8530_8540", "balWeightechWT1000", "balMarelCG62XL", "balWeightechWT3000_ABS",
    "balToledo2090N",    "balToledoBCS21",       "balPrecision",       "balDigitron_UL",
    "balLibratekWT3000IR", "balToledoTi420",     "balWeightechWT27R_ETH", "balCapital",
    "balMarte",          "balLenkeLK2500",       "balWeighTRUTest",    "balUranoUDC",
    "balSiciliano"};

constexpr char kENQ[] = "\x05";

}  // namespace

std::string NomeModeloBalanca(int indice) {
  if (indice < 0 || indice >= kQuantidadeModelosBalanca) return "";
  return kNomes[static_cast<size_t>(indice)];
}

std::optional<ProtocoloBalanca> ProtocoloDoModelo(int indice) {
  switch (indice) {
    case 1:   // Filizola: ENQ, answer STX + 5 digits (grams) + ETX
    case 2:   // Toledo Prix, protocol P03: the same frame
    case 7:   // Magna, Toledo-compatible mode
    case 11:  // Lider, Toledo-compatible mode
      return ProtocoloBalanca{kENQ, QuadroBalanca::DigitosFixos, 5, 3};
    case 3:  // Toledo 2090 and 2180: STX + 6 digits + ETX (the 2090's tenth
    case 4:  // of a gram is taken off by the caller)
      return ProtocoloBalanca{kENQ, QuadroBalanca::DigitosFixos, 6, 3};
    case 5:   // Urano: a text line with the weight and "kg"
    case 10:  // Urano POP: the same line with the label "PESO L:" before it
    case 16:  // Genérica: any line with a decimal weight
      return ProtocoloBalanca{kENQ, QuadroBalanca::TextoComPeso, 0, 0};
    default:
      return std::nullopt;
  }
}

}  // namespace zandrino
