#include "host/listener/interfaces_escuta.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

namespace zandrino {
namespace {

constexpr const char* kLoopbackV4 = "127.0.0.1";
constexpr const char* kLoopbackV6 = "::1";
constexpr const char* kTodasV4 = "0.0.0.0";
constexpr const char* kTodasV6 = "::";

std::string Aparado(const std::string& texto) {
  const auto inicio = texto.find_first_not_of(" \t");
  if (inicio == std::string::npos) return {};
  return texto.substr(inicio, texto.find_last_not_of(" \t") - inicio + 1);
}

bool NomeInterfaceValido(const std::string& nome) {
  return !nome.empty() && nome.size() < 16 && std::all_of(nome.begin(), nome.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '_' || c == '-' || c == '.';
  });
}

// The address in its one canonical spelling ("::0001" is "::1"), IPv6 with
// its "%interface" kept; empty when the text is no IP literal. "[…]" is
// taken off, as in URLs.
std::string Canonico(std::string texto) {
  if (texto.size() > 2 && texto.front() == '[' && texto.back() == ']') texto = texto.substr(1, texto.size() - 2);
  char saida[INET6_ADDRSTRLEN];
  in_addr v4{};
  if (texto.find(':') == std::string::npos) {
    if (inet_pton(AF_INET, texto.c_str(), &v4) != 1) return {};
    return inet_ntop(AF_INET, &v4, saida, sizeof saida);
  }
  const auto porcento = texto.find('%');
  const std::string ip = texto.substr(0, porcento);
  in6_addr v6{};
  if (inet_pton(AF_INET6, ip.c_str(), &v6) != 1) return {};
  std::string canonico = inet_ntop(AF_INET6, &v6, saida, sizeof saida);
  if (porcento == std::string::npos) return canonico;
  const std::string escopo = texto.substr(porcento + 1);
  return NomeInterfaceValido(escopo) ? canonico + "%" + escopo : std::string();
}

bool IPv6(const std::string& endereco) { return endereco.find(':') != std::string::npos; }

bool Loopback(const std::string& endereco) { return endereco == kLoopbackV6 || endereco.rfind("127.", 0) == 0; }

void Acrescentar(std::vector<std::string>& lista, const std::string& endereco) {
  if (std::find(lista.begin(), lista.end(), endereco) == lista.end()) lista.push_back(endereco);
}

std::string Juntar(const std::vector<std::string>& partes) {
  std::string texto;
  for (const auto& parte : partes) texto += (texto.empty() ? "" : ", ") + parte;
  return texto;
}

std::string MensagemRecusa(SenhaServico senha, const std::string& pedidas) {
  const std::string motivo = senha == SenhaServico::EmBranco
                                 ? "a senha de acesso está em branco; defina-a em AUTENTICACAO/SENHA"
                                 : "a senha de acesso ainda é a padrão; troque-a em AUTENTICACAO/SENHA";
  return "Rede não aberta: " + motivo + " para escutar em " + pedidas +
         ". Escutando só neste computador (127.0.0.1 e ::1).";
}

// The entries of the list, trimmed, blanks left out.
std::vector<std::string> Entradas(const std::string& interfaces) {
  std::vector<std::string> entradas;
  size_t inicio = 0;
  while (inicio <= interfaces.size()) {
    size_t fim = interfaces.find(',', inicio);
    if (fim == std::string::npos) fim = interfaces.size();
    std::string entrada = Aparado(interfaces.substr(inicio, fim - inicio));
    if (!entrada.empty()) entradas.push_back(std::move(entrada));
    inicio = fim + 1;
  }
  return entradas;
}

}  // namespace

PlanoEscuta PlanejarEscuta(const std::string& interfaces, SenhaServico senha) {
  PlanoEscuta plano;
  std::vector<std::string> pedidos;
  bool todas = false;
  for (const auto& entrada : Entradas(interfaces)) {
    if (entrada == "*") {
      todas = true;
      continue;
    }
    const std::string endereco = Canonico(entrada);
    if (endereco.empty())
      plano.avisos.push_back("Servidor/Interfaces: \"" + entrada + "\" não é um endereço IP; ignorado.");
    else
      Acrescentar(pedidos, endereco);
  }
  if (todas) pedidos = {kTodasV4, kTodasV6};

  const bool abertos = std::any_of(pedidos.begin(), pedidos.end(), [](const auto& e) { return !Loopback(e); });
  if (abertos && senha != SenhaServico::Propria) {
    std::vector<std::string> fora;
    for (const auto& e : pedidos)
      if (!Loopback(e)) fora.push_back(e);
    plano.avisos.push_back(MensagemRecusa(senha, todas ? "todas as interfaces (*)" : Juntar(fora)));
    plano.redeRecusada = true;
    pedidos.clear();
  }

  // A wildcard takes its whole family, this computer included: a socket on
  // one of that family's addresses beside it would find the port taken.
  const bool todasV4 = std::find(pedidos.begin(), pedidos.end(), kTodasV4) != pedidos.end();
  const bool todasV6 = std::find(pedidos.begin(), pedidos.end(), kTodasV6) != pedidos.end();
  if (!todasV4) Acrescentar(plano.enderecos, kLoopbackV4);
  if (!todasV6) Acrescentar(plano.enderecos, kLoopbackV6);
  for (const auto& endereco : pedidos) {
    const bool coberto = IPv6(endereco) ? todasV6 && endereco != kTodasV6 : todasV4 && endereco != kTodasV4;
    if (!coberto) Acrescentar(plano.enderecos, endereco);
  }
  return plano;
}

std::vector<std::string> EntradasInvalidas(const std::string& interfaces) {
  std::vector<std::string> invalidas;
  for (const auto& entrada : Entradas(interfaces))
    if (entrada != "*" && Canonico(entrada).empty()) invalidas.push_back(entrada);
  return invalidas;
}

std::string MensagemEnderecoOmitido(const std::string& endereco, const std::string& motivo) {
  if (endereco == kLoopbackV6 || endereco == kTodasV6)
    return "Escuta em " + endereco + " omitida: IPv6 indisponível nesta máquina (" + motivo + ").";
  return "Servidor/Interfaces: " + endereco + " não é um endereço desta máquina (" + motivo + "); ignorado.";
}

std::string DescreverEnderecos(const std::vector<std::string>& enderecos) { return Juntar(enderecos); }

}  // namespace zandrino
