// Where the real binary listens (Servidor/Interfaces and the built-in
// login), read from the kernel's socket tables, and what it tells the
// service manager (systemd's notify protocol).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "servico_teste.h"

namespace zandrino::teste {
namespace {

// Socket inodes the process holds.
std::set<std::string> InodesDoProcesso(pid_t pid) {
  std::set<std::string> inodes;
  std::error_code erro;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", erro)) {
    const std::string alvo = std::filesystem::read_symlink(fd.path(), erro).string();
    if (!erro && alvo.rfind("socket:[", 0) == 0) inodes.insert(alvo.substr(8, alvo.size() - 9));
  }
  return inodes;
}

// "0100007F" (a 32-bit word as the kernel prints it) back to its bytes.
void BytesDaPalavra(const std::string& hex, unsigned char* saida) {
  const unsigned long palavra = std::stoul(hex, nullptr, 16);
  const uint32_t valor = static_cast<uint32_t>(palavra);
  std::memcpy(saida, &valor, 4);  // the kernel printed the word in this machine's order
}

// The addresses the process listens on at `porta`, from /proc/net/tcp and
// tcp6 (state 0A is LISTEN): what the kernel holds, not what a connection
// from here happens to reach.
std::set<std::string> EnderecosEscutando(pid_t pid, int porta) {
  const auto inodes = InodesDoProcesso(pid);
  std::set<std::string> enderecos;
  for (const bool v6 : {false, true}) {
    std::ifstream tabela(v6 ? "/proc/net/tcp6" : "/proc/net/tcp");
    std::string linha;
    std::getline(tabela, linha);  // header
    while (std::getline(tabela, linha)) {
      std::istringstream campos(linha);
      std::string sl, local, remoto, estado, filas, temporizador, retransmissoes, uid, espera, inode;
      campos >> sl >> local >> remoto >> estado >> filas >> temporizador >> retransmissoes >> uid >> espera >> inode;
      if (estado != "0A" || !inodes.count(inode)) continue;
      const auto doisPontos = local.find(':');
      if (std::stoi(local.substr(doisPontos + 1), nullptr, 16) != porta) continue;
      unsigned char bytes[16];
      const std::string hex = local.substr(0, doisPontos);
      for (size_t i = 0; i < hex.size() / 8; ++i) BytesDaPalavra(hex.substr(i * 8, 8), bytes + i * 4);
      char texto[INET6_ADDRSTRLEN];
      enderecos.insert(inet_ntop(v6 ? AF_INET6 : AF_INET, bytes, texto, sizeof texto));
    }
  }
  return enderecos;
}

// Whether this machine can listen on ::1 (a host with IPv6 switched off
// cannot, and the service then keeps IPv4 only).
bool TemIPv6Loopback() {
  int soquete = socket(AF_INET6, SOCK_STREAM, 0);
  if (soquete < 0) return false;
  sockaddr_in6 endereco{};
  endereco.sin6_family = AF_INET6;
  endereco.sin6_addr = in6addr_loopback;
  const bool ok = bind(soquete, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) == 0;
  close(soquete);
  return ok;
}

// An IPv4 address of one of this machine's other interfaces, if it has one.
std::string EnderecoDaRede() {
  ifaddrs* lista = nullptr;
  if (getifaddrs(&lista) != 0) return {};
  std::string achado;
  for (auto* i = lista; i && achado.empty(); i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    char texto[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, texto, sizeof texto);
    if (std::string(texto).rfind("127.", 0) != 0) achado = texto;
  }
  freeifaddrs(lista);
  return achado;
}

// The expected sockets: without IPv6 the service keeps the IPv4 ones (and
// says so), which alone is no failure here.
std::set<std::string> SemIPv6SeFaltar(std::set<std::string> enderecos) {
  if (!TemIPv6Loopback()) std::erase_if(enderecos, [](const std::string& e) { return e.find(':') != std::string::npos; });
  return enderecos;
}

std::set<std::string> Loopback() { return SemIPv6SeFaltar({"127.0.0.1", "::1"}); }

size_t Ocorrencias(const std::string& texto, const std::string& procurado) {
  size_t n = 0;
  for (auto p = texto.find(procurado); p != std::string::npos; p = texto.find(procurado, p + 1)) ++n;
  return n;
}

// The error-log entries the service sent to its intake (the simulator), one a line.
std::string EntradasDoLog(const ServicoTeste& servico) {
  std::string texto;
  const auto chamadas = nlohmann::json::parse(servico.ChamadasSimulador("/v1/input"), nullptr, false);
  if (!chamadas.is_array()) return texto;
  for (const auto& chamada : chamadas) {
    const auto registro = nlohmann::json::parse(chamada.value("body", ""), nullptr, false);
    if (registro.is_object()) texto += registro.value("message", "") + "\n";
  }
  return texto;
}

constexpr const char* kRecusa = "Rede não aberta: a senha de acesso ainda é a padrão";

TEST(RedeTest, ListensOnThisComputerOnlyUnlessInterfacesOpenIt) {
  struct Caso {
    std::string nome;
    std::optional<std::string> interfaces;  // none: no key at all
    std::optional<std::string> senha;       // AUTENTICACAO/SENHA; none: the built-in one
    std::set<std::string> esperados;
    std::vector<std::string> mensagens;     // each once on the console and in the error log
  };
  auto mais = [](std::set<std::string> base, const std::string& outro) {
    base.insert(outro);
    return base;
  };
  std::vector<Caso> casos = {
      {"no key: this computer", std::nullopt, std::nullopt, Loopback(), {}},
      {"blank: this computer", " ", "outra-senha", Loopback(), {}},
      {"star with the built-in login: refused", "*", std::nullopt, Loopback(),
       {std::string(kRecusa) + "; troque-a em AUTENTICACAO/SENHA para escutar em todas as interfaces (*)."}},
      {"star with a login of its own: every interface", "*", "outra-senha", SemIPv6SeFaltar({"0.0.0.0", "::"}), {}},
      {"a list: the bad entries are named and skipped", "127.0.0.2, 198.51.100.77,abc", "outra-senha",
       mais(Loopback(), "127.0.0.2"),
       {"Servidor/Interfaces: \"abc\" não é um endereço IP; ignorado.",
        "Servidor/Interfaces: 198.51.100.77 não é um endereço desta máquina"}},
  };
  // The network side for real, where this machine has a network address.
  if (const std::string daRede = EnderecoDaRede(); !daRede.empty()) {
    const std::string lista = daRede + ", 10.255.255.254";
    casos.push_back({"a list with this machine's network address", lista, "outra-senha", mais(Loopback(), daRede),
                     {"Servidor/Interfaces: 10.255.255.254 não é um endereço desta máquina"}});
    casos.push_back({"that list with the built-in login: refused", lista, std::nullopt, Loopback(),
                     {std::string(kRecusa) + "; troque-a em AUTENTICACAO/SENHA para escutar em " + daRede +
                      ", 10.255.255.254."}});
  }
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    ServicoTeste servico;
    servico.IniciarSimulador();
    if (caso.interfaces) servico.GravarIni("Servidor", "Interfaces", *caso.interfaces);
    if (caso.senha) servico.GravarIni("AUTENTICACAO", "SENHA", *caso.senha);
    ASSERT_TRUE(servico.IniciarServico()) << servico.SaidaServico();
    EXPECT_EQ(EnderecosEscutando(servico.PidServico(), servico.PortaServico()), caso.esperados)
        << servico.SaidaServico();
    // It answers on this computer, with the login in force.
    auto cliente = servico.Cliente(false);
    cliente.set_basic_auth("quelmar", caso.senha.value_or("tobruva"));
    auto resposta = cliente.Get("/conexao/conexao");
    ASSERT_TRUE(resposta);
    EXPECT_EQ(resposta->status, 200);
    const std::string saida = servico.SaidaServico();
    for (const auto& mensagem : caso.mensagens) {
      EXPECT_EQ(Ocorrencias(saida, "zandrino: " + mensagem), 1u) << saida;
      EXPECT_TRUE(Aguardar([&] { return EntradasDoLog(servico).find(mensagem) != std::string::npos; }))
          << EntradasDoLog(servico);
    }
    if (caso.mensagens.empty() && TemIPv6Loopback()) {
      EXPECT_EQ(saida.find("zandrino: "), std::string::npos) << saida;
    }
  }
}

// The protocol's datagrams, read as the service manager would.
class SoqueteNotificacao {
 public:
  explicit SoqueteNotificacao(const std::string& caminho) : caminho_(caminho) {
    soquete_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un endereco{};
    endereco.sun_family = AF_UNIX;
    std::strncpy(endereco.sun_path, caminho.c_str(), sizeof endereco.sun_path - 1);
    bind(soquete_, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco);
    timeval espera{30, 0};
    setsockopt(soquete_, SOL_SOCKET, SO_RCVTIMEO, &espera, sizeof espera);
  }
  ~SoqueteNotificacao() {
    close(soquete_);
    unlink(caminho_.c_str());
  }
  // The next datagram; empty after the time-out.
  std::string Proxima() {
    char buffer[4096];
    const ssize_t n = recv(soquete_, buffer, sizeof buffer, 0);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
  }
  // Without waiting: whether another datagram is queued.
  bool TemMais() {
    char buffer[1];
    return recv(soquete_, buffer, sizeof buffer, MSG_DONTWAIT | MSG_PEEK) >= 0;
  }

 private:
  std::string caminho_;
  int soquete_ = -1;
};

TEST(RedeTest, TellsTheServiceManagerWhenReadyAndWhenStopping) {
  ServicoTeste servico;
  servico.IniciarSimulador();
  SoqueteNotificacao gerente(servico.Pasta() + "/notify.sock");
  setenv("NOTIFY_SOCKET", (servico.Pasta() + "/notify.sock").c_str(), 1);
  const bool iniciado = servico.IniciarServico();
  unsetenv("NOTIFY_SOCKET");
  ASSERT_TRUE(iniciado) << servico.SaidaServico();

  const std::string pronto = gerente.Proxima();
  EXPECT_EQ(pronto.rfind("READY=1\n", 0), 0u) << pronto;
  const std::string porta = std::to_string(servico.PortaServico());
  EXPECT_NE(pronto.find("STATUS=Escutando em 127.0.0.1:" + porta), std::string::npos) << pronto;
  // Ready only once the port line is out: scripts and the manager agree.
  EXPECT_NE(servico.SaidaServico().find("escutando na porta " + porta), std::string::npos);
  EXPECT_FALSE(gerente.TemMais());

  const int status = servico.EncerrarServico();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::string encerrando = gerente.Proxima();
  EXPECT_EQ(encerrando.rfind("STOPPING=1", 0), 0u) << encerrando;
}

}  // namespace
}  // namespace zandrino::teste
