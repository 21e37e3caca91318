#pragma once
#include <string>

namespace zandrino {

// Every fiscal-printer test runs with the program folder in a temporary
// folder of its own (settings, Log, ECF/INTEGRA) and the Datadog intake on a
// closed loopback port.
std::string PastaProgramaTeste();

// A fresh RSA key pair (1024 bits, as the EAD's 256 hexadecimal digits ask).
struct ParChavesTeste {
  std::string privada;
  std::string publica;
};
ParChavesTeste GerarParChaves();

}  // namespace zandrino
