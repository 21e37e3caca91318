#pragma once
#include <string>

namespace zandrino::sim {

enum class EstadoBalancaSim { Estavel, Instavel, Negativo, Sobrecarga, Muda, Desconectar };

// The bytes a simulated scale of `protocolo` sends for a weight (kg) in a
// state: the answer to a request, or one line of a continuous sender.
// Protocols: filizola, toledo, magna, lider, toledo2090, toledo2180, urano,
// uranopop, generica, sobrequisicao (serial path, on request) and continuo
// (serial path, continuous). Empty for an unknown protocol.
std::string QuadroBalanca(const std::string& protocolo, double peso, EstadoBalancaSim estado);

bool ProtocoloBalancaSimConhecido(const std::string& protocolo);

}  // namespace zandrino::sim
