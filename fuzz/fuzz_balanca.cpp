// What scales send: the serial path's continuous text, the on-request answer
// and every driver's answer. Input: one byte choosing the decimal position and
// the driver, then the scale's bytes. Nothing here may crash; each reader
// either gives a finite weight or refuses with EZandrino.
#include <cmath>
#include <cstdint>
#include <string>

#include "peripherals/scale/leitura_serial.h"
#include "peripherals/scale/modelos_balanca.h"
#include "peripherals/scale/protocolo_balanca.h"
#include "platform/base/erro.h"
#include "verificacao.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
  using namespace zandrino;
  if (tamanho == 0) return 0;
  const int escolha = dados[0];
  const std::string texto(reinterpret_cast<const char*>(dados + 1), tamanho - 1);
  try {
    double peso = PegaPesoBalanca(texto, '\r', escolha % 8 - 2);
    fuzz::Exigir(std::isfinite(peso), "the continuous parser gives a finite number");
  } catch (const EZandrino&) {
    // Only the conversion error of a number too large for a double.
  }
  for (int tipo : {0, 1}) {
    try {
      TextoPesoSobRequisicao(texto, tipo);
    } catch (const EZandrino&) {
    }
  }
  if (auto protocolo = ProtocoloDoModelo(escolha % kQuantidadeModelosBalanca)) {
    RespostaBalancaCompleta(*protocolo, texto);
    try {
      LeituraBalanca l = DecodificarPeso(*protocolo, texto);
      fuzz::Exigir(std::isfinite(l.peso) && l.peso >= 0, "a decoded weight is finite and not negative");
    } catch (const EZandrino&) {
    }
  }
  return 0;
}
