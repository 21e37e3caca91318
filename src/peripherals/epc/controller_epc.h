#pragma once
#include <string>

namespace zandrino {

// Settings of the RFID reader service: section EPC, keys IPEPC and PortaEPC.
inline constexpr const char* kSecaoEPC = "EPC";
inline constexpr const char* kChaveIPEPC = "IPEPC";
inline constexpr const char* kChavePortaEPC = "PortaEPC";
inline constexpr const char* kIPEPCPadrao = "127.0.0.1";
inline constexpr const char* kPortaEPCPadrao = "9093";

// Which reader software answers on the shop computer.
enum class IntegracaoEPC { Nenhuma = 0, ItagRFIDMonitor = 1, MiddlewarePDV = 2 };

// One command of the bridge.
enum class ComandoEPC { Iniciar, Parar, Retornar, Limpar };

// The INTEGRACAO text as a number: a text that is not a whole decimal number
// is 1 (ItagRFIDMonitor).
int NumeroIntegracaoEPC(const std::string& texto);

// The service path of a command for a kind; empty (the service's root) for a
// kind this bridge does not know.
std::string CaminhoComandoEPC(int integracao, ComandoEPC comando);

// "host:port" of the RFID service, read from the settings at the moment of
// use. Raises EZandrino (MensagemEnderecoEPCInvalido) when the two settings
// do not make a plain host:port.
std::string EnderecoServicoEPC();
std::string MensagemEnderecoEPCInvalido(const std::string& endereco);

// Forwards the four commands to the RFID service, one GET each with a 5 s
// time-out. A status other than 200 raises the message of the service's
// message object (or the JSON reader's error when the body is not one); no
// answer at all raises a message saying the service did not answer.
class TControllerEPC {
 public:
  void IniciaBipagemCodigoEPC(const std::string& integracao);
  void ParaBipagemCodigoEPC(const std::string& integracao);
  void LimpaListaEPC(const std::string& integracao);
  // The service's answer body, unchanged (its format is the service's).
  std::string RetornaCodigosEPC(const std::string& integracao);

 private:
  std::string Executar(const std::string& integracao, ComandoEPC comando);
};

}  // namespace zandrino
