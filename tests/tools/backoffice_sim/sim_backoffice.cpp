#include "tools/backoffice_sim/sim_backoffice.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace zandrino::teste {

namespace {

// Waiting limits for the program to come up and to go down; generous because the
// machine is shared with parallel builds.
constexpr auto kEsperaInicio = std::chrono::seconds(20);
constexpr auto kEsperaFim = std::chrono::seconds(20);

httplib::Client ClienteControle(const std::string& base) {
  httplib::Client cliente(base);
  // The test's own certificate: the control calls only need to reach the sim.
  cliente.enable_server_certificate_verification(false);
  cliente.set_connection_timeout(5);
  cliente.set_read_timeout(10);
  return cliente;
}

}  // namespace

CertificadoLoopback GerarCertificadoLoopback(const std::string& pasta) {
  CertificadoLoopback c{pasta + "/certificado.pem", pasta + "/chave.pem"};
  const std::string comando = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1"
                              " -addext subjectAltName=IP:127.0.0.1 -keyout '" + c.chave + "' -out '" +
                              c.certificado + "' >/dev/null 2>&1";
  if (std::system(comando.c_str()) != 0) throw std::runtime_error("openssl req falhou");
  return c;
}

SimBackoffice::SimBackoffice(const std::vector<std::string>& argumentosExtras) {
  std::string modelo = (std::filesystem::temp_directory_path() / "backoffice-sim-XXXXXX").string();
  if (mkdtemp(modelo.data()) == nullptr) throw std::runtime_error("mkdtemp falhou");
  pasta_ = modelo;
  const std::string arquivoPorta = pasta_ + "/porta";
  for (const auto& a : argumentosExtras) tls_ = tls_ || a == "--tls-cert";

  std::vector<std::string> argumentos = {ZANDRINO_BACKOFFICE_SIM, "--port", "0", "--port-file", arquivoPorta};
  argumentos.insert(argumentos.end(), argumentosExtras.begin(), argumentosExtras.end());
  std::vector<char*> argv;
  for (auto& a : argumentos) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
    pid_ = -1;
    std::filesystem::remove_all(pasta_);
    throw std::runtime_error(std::string("não foi possível iniciar ") + ZANDRINO_BACKOFFICE_SIM);
  }

  const auto limite = std::chrono::steady_clock::now() + kEsperaInicio;
  while (std::chrono::steady_clock::now() < limite) {
    std::ifstream arquivo(arquivoPorta);
    if (arquivo >> porta_ && porta_ > 0) return;
    int estado = 0;
    if (waitpid(pid_, &estado, WNOHANG) == pid_) {
      pid_ = -1;
      std::filesystem::remove_all(pasta_);
      throw std::runtime_error("backoffice-sim terminou ao iniciar");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  Parar();
  std::filesystem::remove_all(pasta_);
  throw std::runtime_error("backoffice-sim não informou a porta");
}

SimBackoffice::~SimBackoffice() {
  Parar();
  std::error_code ignorado;
  std::filesystem::remove_all(pasta_, ignorado);
}

int SimBackoffice::Parar() {
  if (pid_ <= 0) return -1;
  kill(pid_, SIGTERM);
  const auto limite = std::chrono::steady_clock::now() + kEsperaFim;
  int estado = 0;
  while (std::chrono::steady_clock::now() < limite) {
    if (waitpid(pid_, &estado, WNOHANG) == pid_) {
      pid_ = -1;
      return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, &estado, 0);
  pid_ = -1;
  return -1;
}

std::string SimBackoffice::Endereco() const { return "127.0.0.1:" + std::to_string(porta_); }

std::string SimBackoffice::Url(const std::string& caminho) const {
  return (tls_ ? "https://" : "http://") + Endereco() + caminho;
}

nlohmann::json SimBackoffice::Chamadas(const std::string& prefixo) const {
  auto cliente = ClienteControle(Url(""));
  httplib::Params consulta{{"path", prefixo}};
  auto resposta = cliente.Get("/__sim/calls", consulta, httplib::Headers{});
  if (!resposta || resposta->status != 200) throw std::runtime_error("GET /__sim/calls falhou");
  return nlohmann::json::parse(resposta->body);
}

void SimBackoffice::LimparChamadas() {
  auto cliente = ClienteControle(Url(""));
  auto resposta = cliente.Delete("/__sim/calls");
  if (!resposta || resposta->status != 200) throw std::runtime_error("DELETE /__sim/calls falhou");
}

void SimBackoffice::Roteirizar(const nlohmann::json& regra) {
  auto cliente = ClienteControle(Url(""));
  auto resposta = cliente.Post("/__sim/script", regra.dump(), "application/json");
  if (!resposta || resposta->status != 200) {
    throw std::runtime_error("POST /__sim/script recusado: " + (resposta ? resposta->body : std::string("sem resposta")));
  }
}

void SimBackoffice::LimparRoteiro() {
  auto cliente = ClienteControle(Url(""));
  auto resposta = cliente.Delete("/__sim/script");
  if (!resposta || resposta->status != 200) throw std::runtime_error("DELETE /__sim/script falhou");
}

int PortaFechada() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t t = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &t);
  close(s);
  return ntohs(a.sin_port);
}

}  // namespace zandrino::teste
