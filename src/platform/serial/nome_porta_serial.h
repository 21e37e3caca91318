#pragma once
#include <functional>
#include <string>

namespace zandrino {

// What a port name that is neither a COM name nor a device path becomes.
enum class NomeNaoSerial {
  Recusar,  // raise ESerial (scale, labels, cheque printer)
  Manter,   // keep it as it is (the fiscal printer's "DLL", "USB", "Procurar")
};

// The device of a port setting. "COMn" (any case, n from 1) is the value of
// `mapa("COMn")` when that is a path beginning with "/", otherwise
// /dev/ttyS<n-1>; a value beginning with "/" is the device path itself.
// A mapped value that is not a path is refused, so a typo in the settings
// does not silently open another device.
std::string DispositivoSerial(const std::string& porta,
                              const std::function<std::string(const std::string& chave)>& mapa,
                              NomeNaoSerial outro = NomeNaoSerial::Recusar);

// The same with the map read from section PORTAS_SERIAIS of the settings file.
std::string DispositivoSerialDoIni(const std::string& porta, const std::string& arquivoIni,
                                   NomeNaoSerial outro = NomeNaoSerial::Recusar);

// The name a device is shown by in the window's port lists: the first of
// COM1 to COM10 that stands for it (through `mapa` or /dev/ttyS<n-1>), else
// the device path itself.
std::string NomeCOMDoDispositivo(const std::string& dispositivo,
                                 const std::function<std::string(const std::string& chave)>& mapa);

// The same with the map of section PORTAS_SERIAIS of the settings file.
std::string NomeCOMDoDispositivoIni(const std::string& dispositivo, const std::string& arquivoIni);

}  // namespace zandrino
