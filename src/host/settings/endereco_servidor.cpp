#include "host/settings/endereco_servidor.h"

#include <cctype>

namespace zandrino {
namespace {

bool Digitos(const std::string& texto) {
  if (texto.empty()) return false;
  for (unsigned char c : texto)
    if (!std::isdigit(c)) return false;
  return true;
}

bool NomeHostValido(const std::string& host) {
  if (host.empty() || host.size() > 253) return false;
  size_t inicio = 0;
  for (;;) {
    size_t ponto = host.find('.', inicio);
    std::string rotulo = host.substr(inicio, ponto == std::string::npos ? std::string::npos : ponto - inicio);
    if (rotulo.empty() || rotulo.size() > 63 || rotulo.front() == '-' || rotulo.back() == '-') return false;
    for (unsigned char c : rotulo)
      if (!std::isalnum(c) && c != '-') return false;
    if (ponto == std::string::npos) return true;
    inicio = ponto + 1;
  }
}

bool Ipv6Valido(const std::string& texto) {
  if (texto.size() < 2 || texto.size() > 45 || texto.find(':') == std::string::npos) return false;
  for (unsigned char c : texto)
    if (!std::isxdigit(c) && c != ':' && c != '.') return false;
  return true;
}

}  // namespace

bool EnderecoHostPortaValido(const std::string& endereco) {
  size_t doisPontos = endereco.rfind(':');
  if (doisPontos == std::string::npos) return false;
  const std::string host = endereco.substr(0, doisPontos);
  const std::string porta = endereco.substr(doisPontos + 1);
  if (!Digitos(porta) || porta.size() > 5) return false;
  const int numero = std::stoi(porta);
  if (numero < 1 || numero > 65535) return false;
  if (!host.empty() && host.front() == '[')
    return host.size() > 2 && host.back() == ']' && Ipv6Valido(host.substr(1, host.size() - 2));
  return NomeHostValido(host);
}

std::string MensagemEnderecoAPIWebInvalido(const std::string& endereco) {
  return "Campo Endereço APIWeb informado incorretamente, verifique: \"" + endereco +
         "\" não é servidor:porta (por exemplo 127.0.0.1:10443).";
}

}  // namespace zandrino
