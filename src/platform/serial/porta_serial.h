#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/base/erro.h"

namespace zandrino {

// A serial port that cannot be opened, configured, read or written; the
// message names the device and the system's reason.
class ESerial : public EZandrino {
 public:
  using EZandrino::EZandrino;
};

// Setting indexes as the settings tabs store them.
enum class Paridade { Nenhuma = 0, Impar = 1, Par = 2, Marca = 3, Espaco = 4 };
enum class BitsParada { Um = 0, UmEMeio = 1, Dois = 2 };
enum class ControleFluxo { Nenhum = 0, XonXoff = 1, RtsCts = 2, DtrDsr = 3 };

struct ConfiguracaoSerial {
  std::string dispositivo;  // device path (see DispositivoSerial)
  int velocidade = 9600;
  int bitsDados = 8;
  Paridade paridade = Paridade::Nenhuma;
  BitsParada parada = BitsParada::Um;
  ControleFluxo fluxo = ControleFluxo::Nenhum;
};

// True when the bytes read so far make a whole answer: the read stops there.
using RespostaCompleta = std::function<bool(const std::string& lido)>;

// One open serial port; closed by the destructor.
class PortaSerial {
 public:
  virtual ~PortaSerial() = default;
  // Writes every byte and waits until they left, within `limite`.
  virtual void Escrever(std::string_view bytes, std::chrono::milliseconds limite) = 0;
  // Reads until `maximo` bytes, until `completa` holds or until `limite`
  // runs out; returns what came (empty when nothing did). A device that went
  // away (unplugged, pseudo-terminal closed) raises ESerial.
  virtual std::string Ler(size_t maximo, std::chrono::milliseconds limite,
                          const RespostaCompleta& completa = {}) = 0;
  // Drops bytes received and not read yet.
  virtual void DescartarEntrada() = 0;
  virtual const std::string& Dispositivo() const = 0;
};

// Opens and configures the port. libserialport does the work; a device it
// does not know (it looks serial devices up in sysfs, where pseudo-terminals
// are not) is driven through the terminal interface with the same settings.
std::unique_ptr<PortaSerial> AbrirPortaSerial(const ConfiguracaoSerial& configuracao);

// Holds the device for one operation: the scale, the label printer and the
// cheque printer each serve one request at a time. Waits for the holder.
std::unique_lock<std::mutex> ReservarDispositivo(const std::string& dispositivo);

// The serial speeds the settings offer.
bool VelocidadeSerialValida(int velocidade);

}  // namespace zandrino
