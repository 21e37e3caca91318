#pragma once
// A fiscal printer behind a pseudo-terminal: a protocol emulator on a
// folder (its fiscal memory) answering through SimuladorSerial.
#include <memory>
#include <string>

#include "emulador_escecf.h"
#include "simulador_serial.h"

namespace zandrino::sim {

// The fiscal printer protocols the simulator speaks.
bool ProtocoloECFSimConhecido(const std::string& protocolo);

class SimuladorECF {
 public:
  // `link`: when set, a symbolic link to the device that survives Religar.
  // `velocidade`: when above zero, each answer waits the time its bytes and
  // the command's take on a serial line at that speed (10 bits a byte), as a
  // pseudo-terminal has no line speed of its own.
  SimuladorECF(const std::string& protocolo, const std::string& pasta, const std::string& link = "",
               int velocidade = 0);
  ~SimuladorECF();

  std::string Caminho() const;
  EmuladorEscECF& Emulador() { return *emulador_; }

  // Power off: the pseudo-terminal closes, a command in flight gets no answer.
  void CortarEnergia();
  // Power on again: the same fiscal memory behind the same link.
  void Religar();

 private:
  std::string protocolo_, pasta_, link_;
  int velocidade_ = 0;
  std::unique_ptr<EmuladorEscECF> emulador_;
  std::unique_ptr<SimuladorSerial> serial_;
};

}  // namespace zandrino::sim
