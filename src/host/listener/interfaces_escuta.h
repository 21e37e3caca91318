#pragma once
#include <string>
#include <vector>

namespace zandrino {

// Why the network side may be refused: the service's own password.
enum class SenhaServico { Propria, Padrao, EmBranco };

// Where the service listens, from Servidor/Interfaces:
// - empty or missing: this computer only (127.0.0.1 and ::1);
// - "*": every interface, IPv4 and IPv6;
// - otherwise a comma-separated list of this machine's IP addresses, always
//   with this computer's own two beside them.
// The network side (any address beyond this computer) is refused while the
// service accepts the built-in password, or none: every copy of the program
// knows it, so anyone on the shop's network could sign notes and issue
// coupons.
struct PlanoEscuta {
  std::vector<std::string> enderecos;  // IP literals to listen on, loopback first
  std::vector<std::string> avisos;     // one message per entry skipped, and the refusal
  bool redeRecusada = false;
};

// The plan for a value of Servidor/Interfaces. Pure: whether each address
// exists on this machine is for the listen itself to find.
PlanoEscuta PlanejarEscuta(const std::string& interfaces, SenhaServico senha);

// The entries of a Servidor/Interfaces value that are no IP address, as written.
std::vector<std::string> EntradasInvalidas(const std::string& interfaces);

// The message of an address the listen left out: a listed one that is not
// this machine's, or IPv6 missing for ::1.
std::string MensagemEnderecoOmitido(const std::string& endereco, const std::string& motivo);

// The listen addresses as a person reads them: "127.0.0.1:211, [::1]:211".
std::string DescreverEnderecos(const std::vector<std::string>& enderecos);

}  // namespace zandrino
