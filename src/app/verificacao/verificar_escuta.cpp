// The settings file, the listening port and the network policy.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "app/verificacao/apoio_verificacao.h"
#include "app/verificacao/verificacoes.h"
#include "host/http/configurar.h"
#include "host/settings/senha_circunflexo.h"
#include "host/settings/settings.h"
#include "platform/base/texto.h"
#include "platform/http_client/cliente_http.h"
#include "platform/ini/ini_profile.h"

namespace zandrino {
namespace {

// Servidor/Interfaces: empty (or missing) is loopback only, "*" every
// interface, otherwise a comma-separated list of local addresses.
std::string Interfaces() { return Aparar(LerIni("Servidor", "Interfaces", CaminhoIni(), "")); }

std::vector<std::string> EnderecosEscuta() {
  const std::string valor = Interfaces();
  if (valor.empty()) return {"127.0.0.1", "::1"};
  if (valor == "*") return {"0.0.0.0", "::"};
  std::vector<std::string> enderecos;
  size_t inicio = 0;
  while (inicio <= valor.size()) {
    size_t fim = valor.find(',', inicio);
    if (fim == std::string::npos) fim = valor.size();
    std::string endereco = Aparar(valor.substr(inicio, fim - inicio));
    if (endereco.size() > 2 && endereco.front() == '[' && endereco.back() == ']')
      endereco = endereco.substr(1, endereco.size() - 2);
    if (!endereco.empty()) enderecos.push_back(endereco);
    inicio = fim + 1;
  }
  return enderecos;
}

// Binds a socket as the listener does (SO_REUSEADDR, no shared port) and
// closes it at once: 0 when the bind worked, else errno. EINVAL for a text
// that is not an address.
int TentarBind(const std::string& endereco, int porta) {
  sockaddr_storage destino{};
  socklen_t tamanho = 0;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&destino);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&destino);
  if (inet_pton(AF_INET, endereco.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(static_cast<uint16_t>(porta));
    tamanho = sizeof *v4;
  } else if (inet_pton(AF_INET6, endereco.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(static_cast<uint16_t>(porta));
    tamanho = sizeof *v6;
  } else {
    return EINVAL;
  }
  const int soquete = ::socket(destino.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (soquete < 0) return errno;
  const int um = 1;
  ::setsockopt(soquete, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
  if (destino.ss_family == AF_INET6) ::setsockopt(soquete, IPPROTO_IPV6, IPV6_V6ONLY, &um, sizeof um);
  const int resultado = ::bind(soquete, reinterpret_cast<sockaddr*>(&destino), tamanho) == 0 ? 0 : errno;
  ::close(soquete);
  return resultado;
}

// Whether the program holding the port is a Zandrino: its front door
// answers a request without credentials with this 401 (and, being refused
// before the access log, the request leaves no trace there).
bool ZandrinoEscutando(const std::string& endereco, int porta) {
  std::string host = endereco == "0.0.0.0" ? "127.0.0.1" : endereco == "::" ? "::1" : endereco;
  if (host.find(':') != std::string::npos) host = "[" + host + "]";
  PedidoHttp pedido;
  pedido.url = "http://" + host + ":" + std::to_string(porta) + "/";
  pedido.timeoutMs = 2000;
  const RespostaHttp resposta = CriarClienteHttp()->Executar(pedido);
  return resposta.status == 401 && resposta.corpo == "Authorization not found";
}

ItemVerificacao ResultadoBind(const std::string& endereco, int porta) {
  const std::string onde = "porta " + std::to_string(porta) + " em " + endereco;
  switch (int erro = TentarBind(endereco, porta)) {
    case 0:
      // Root binds any port; the service's own account may not.
      if (porta < 1024 && ::geteuid() == 0)
        return Ok("Porta", onde + " livre (para root; sem root o serviço precisa de CAP_NET_BIND_SERVICE)");
      return Ok("Porta", onde + " livre");
    case EADDRINUSE:
      if (ZandrinoEscutando(endereco, porta)) return Ok("Porta", onde + " em uso por um Zandrino já em execução");
      return Problema("Porta", "a " + onde + " já está em uso (outro programa, ou um Zandrino já em execução)",
                      "feche o programa que a usa (veja com: ss -ltnp 'sport = :" + std::to_string(porta) +
                          "') ou escolha outra porta em Servidor/porta");
    case EACCES:
      return Problema("Porta", "o usuário " + UsuarioAtual() + " não pode escutar na " + onde +
                                   " (portas abaixo de 1024 exigem privilégio)",
                      "rode o serviço com CAP_NET_BIND_SERVICE (zandrino.service) ou use em Servidor/porta "
                      "uma porta acima de 1023");
    case EINVAL:
      return Problema("Rede", "\"" + endereco + "\" em Servidor/Interfaces não é um endereço IP",
                      "use endereços IP deste computador separados por vírgula, * para todos, ou deixe vazio "
                      "(só este computador)");
    case EADDRNOTAVAIL:
    case EAFNOSUPPORT:
      // Loopback and "every interface" name IPv6 too; a computer without
      // IPv6 still listens on IPv4.
      if (endereco == "::1" || endereco == "::") return Ok("Porta", "IPv6 indisponível neste computador (" + endereco + ")");
      return Problema("Porta", "o endereço " + endereco + " de Servidor/Interfaces não pertence a este computador",
                      "corrija Servidor/Interfaces com um endereço deste computador (veja com: ip -brief address)");
    default:
      return Problema("Porta", "não foi possível escutar na " + onde + ": " + std::strerror(erro),
                      "confira Servidor/porta e Servidor/Interfaces");
  }
}

// Whether AUTENTICACAO still holds the login the program ships with. The
// stored password is decoded here, never written back.
bool LoginDeFabrica() {
  const std::string ini = CaminhoIni();
  if (LerIni("AUTENTICACAO", "USUARIO", ini, "quelmar") != "quelmar") return false;
  try {
    return SenhaDoValor(LerIni("AUTENTICACAO", "SENHA", ini, "tobruva"), kEmbaralhadorServico) == "tobruva";
  } catch (const std::exception&) {
    return false;  // unreadable: not the built-in one
  }
}

}  // namespace

ItensVerificacao VerificarArquivoConfiguracao() {
  const std::string ini = CaminhoIni();
  std::error_code erro;
  if (!std::filesystem::exists(ini, erro))
    return {Problema("Configurações", "o arquivo " + ini + " não existe: valem os padrões (porta 211, sem dispositivos)",
                     "confira a pasta do programa (--home) ou configure pela janela")};
  try {
    SecoesPerfilIni(ini);
  } catch (const std::exception& falha) {
    return {Problema("Configurações", std::string("o arquivo não pode ser lido: ") + falha.what(),
                     "dê ao usuário " + UsuarioAtual() + " permissão de leitura em " + ini)};
  }
  return {Ok("Configurações", ini)};
}

ItensVerificacao VerificarPortaEscuta() {
  const int porta = LerPortaServidor();
  ItensVerificacao itens;
  for (const auto& endereco : EnderecosEscuta()) itens.push_back(ResultadoBind(endereco, porta));
  return itens;
}

ItensVerificacao VerificarPoliticaRede() {
  const std::string valor = Interfaces();
  if (valor.empty()) return {Ok("Rede", "somente este computador (127.0.0.1 e ::1; Servidor/Interfaces vazio)")};
  const std::string alcance = valor == "*" ? "todas as interfaces" : "as interfaces " + valor;
  if (LoginDeFabrica())
    return {Problema("Rede", "Servidor/Interfaces abre a rede (" + alcance +
                                 "), mas AUTENTICACAO ainda tem o login de fábrica: o serviço fica só neste computador",
                     "defina AUTENTICACAO/USUARIO e AUTENTICACAO/SENHA próprios (e os mesmos na retaguarda)")};
  return {Ok("Rede", "aberta em " + alcance + " (Servidor/Interfaces)")};
}

}  // namespace zandrino
