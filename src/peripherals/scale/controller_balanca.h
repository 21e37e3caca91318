#pragma once
#include <chrono>
#include <string>

#include "platform/serial/porta_serial.h"

namespace zandrino {

// How long a scale has to answer a weight request.
constexpr std::chrono::milliseconds kTempoLeituraBalanca{3500};

// Reads the shop's scale for one request. Both ways of reading serve one
// request at a time per device: a second request waits for the first.
class TControllerBalanca {
 public:
  // pParametro "1": the serial path (CapturarPeso); anything else the
  // scale-model path with our protocol drivers.
  std::string ChamaPeso(int pTipo, const std::string& pParametro);
  // The serial path: settings BALANCA and ComPort.
  std::string CapturarPeso(int pTipo);

  // One weight read with the model's driver on an open port: the weight in
  // kg, or -1 unstable, -2 negative, -10 overload. Raises EZandrino for a
  // model without a driver, a scale that does not answer in `limite`, and an
  // answer that is not of the protocol.
  static double LerPesoModelo(PortaSerial& porta, int modelo,
                              std::chrono::milliseconds limite = kTempoLeituraBalanca);

  // The scale-model path's port settings (section BALANCA_ACBR).
  static ConfiguracaoSerial ConfiguracaoModelo();
  // The serial path's port settings (section ComPort).
  static ConfiguracaoSerial ConfiguracaoComPort();

 private:
  std::string PesoPorModelo(int pTipo);
};

}  // namespace zandrino
