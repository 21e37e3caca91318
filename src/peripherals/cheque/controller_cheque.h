#pragma once
#include <chrono>
#include <functional>
#include <string>

#include "peripherals/cheque/componente_cheque.h"
#include "peripherals/cheque/modelo_cheque.h"

namespace zandrino {

// Prints and reads cheques for one request. Requests take turns on the printer.
class TControllerCheque {
 public:
  using Espera = std::function<void(std::chrono::milliseconds)>;
  // The real printers and a real wait, unless told otherwise (tests).
  explicit TControllerCheque(FabricaComponenteCheque fabrica = CriarComponenteCheque, Espera espera = {});

  // Prints the cheque, up to 11 attempts 400 ms apart. `result` is the
  // cheque as JSON; with a PertoCheck its bank, branch, account and number
  // come from the magnetic line.
  void ImprimirCheque(const TCheque& cheque, std::string& result);
  // Reads the magnetic line of the cheque in a PertoCheck.
  void LerCheque(std::string& result);

 private:
  FabricaComponenteCheque fabrica_;
  Espera espera_;
};

}  // namespace zandrino
