// backoffice-sim: plays the maker's web API on loopback for tests and for a shop
// without its back office. See --help.
#include <httplib.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <chrono>
#include <thread>

#include "platform/base/arquivo_atomico.h"
#include "simulador.h"

namespace {

constexpr const char* kUso =
    "uso: backoffice-sim --port N [--bind 127.0.0.1] [--port-file F] [--record F.jsonl]\n"
    "                    [--api-version TEXTO] [--threads N] [--tls-cert F.pem --tls-key F.pem]\n"
    "  --port 0 escolhe uma porta livre; a porta em uso vai para --port-file.\n";

// Workers serve one connection each for as long as it stays open (keep-alive, silent
// rules), so the pool is sized for many clients at once rather than for the CPU.
constexpr int kTrabalhadoresPadrao = 256;

struct Opcoes {
  int porta = -1;
  std::string endereco = "127.0.0.1";
  std::string arquivoPorta;
  std::string arquivoRegistro;
  std::string versao = "3.261.13.1";
  int trabalhadores = kTrabalhadoresPadrao;
  std::string certificado;  // with chave: HTTPS, for the web API's "https" setting
  std::string chave;
};

bool LerOpcoes(int argc, char** argv, Opcoes& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string nome = argv[i];
    if (nome == "--help" || nome == "-h") return false;
    if (i + 1 >= argc) return false;
    const std::string valor = argv[++i];
    try {
      if (nome == "--port") {
        o.porta = std::stoi(valor);
      } else if (nome == "--bind") {
        o.endereco = valor;
      } else if (nome == "--port-file") {
        o.arquivoPorta = valor;
      } else if (nome == "--record") {
        o.arquivoRegistro = valor;
      } else if (nome == "--api-version") {
        o.versao = valor;
      } else if (nome == "--tls-cert") {
        o.certificado = valor;
      } else if (nome == "--tls-key") {
        o.chave = valor;
      } else if (nome == "--threads") {
        o.trabalhadores = std::stoi(valor);
      } else {
        return false;
      }
    } catch (const std::exception&) {
      return false;
    }
  }
  return o.porta >= 0 && o.porta <= 65535 && o.trabalhadores > 0 && o.certificado.empty() == o.chave.empty();
}

}  // namespace

int main(int argc, char** argv) {
  Opcoes opcoes;
  if (!LerOpcoes(argc, argv, opcoes)) {
    std::fputs(kUso, stderr);
    return 2;
  }

  // SIGTERM/SIGINT are taken by one thread with sigwait, so stopping never runs inside
  // a signal handler; every thread started later inherits the blocked mask.
  sigset_t sinais;
  sigemptyset(&sinais);
  sigaddset(&sinais, SIGTERM);
  sigaddset(&sinais, SIGINT);
  pthread_sigmask(SIG_BLOCK, &sinais, nullptr);
  // A client that gives up closes its socket; writing the late answer must not kill us.
  signal(SIGPIPE, SIG_IGN);

  zandrino::sim::Simulador simulador(opcoes.versao, opcoes.arquivoRegistro);
  std::unique_ptr<httplib::Server> servidorPtr;
  if (opcoes.certificado.empty()) {
    servidorPtr = std::make_unique<httplib::Server>();
  } else {
    servidorPtr = std::make_unique<httplib::SSLServer>(opcoes.certificado.c_str(), opcoes.chave.c_str());
  }
  httplib::Server& servidor = *servidorPtr;
  if (!servidor.is_valid()) {
    std::fprintf(stderr, "backoffice-sim: certificado ou chave inválidos\n");
    return 1;
  }
  const int trabalhadores = opcoes.trabalhadores;
  servidor.new_task_queue = [trabalhadores] { return new httplib::ThreadPool(trabalhadores); };
  simulador.Instalar(servidor);
  // The library listens with a backlog of 5: a burst of clients would wait for SYN
  // retries. Keep the listening socket to widen its backlog once bound.
  int soqueteEscuta = -1;
  servidor.set_socket_options([&soqueteEscuta](socket_t soquete) {
    int sim = 1;
    setsockopt(soquete, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim);
    soqueteEscuta = soquete;
  });

  int porta = opcoes.porta;
  if (porta == 0) {
    porta = servidor.bind_to_any_port(opcoes.endereco);
  } else if (!servidor.bind_to_port(opcoes.endereco, porta)) {
    porta = -1;
  }
  if (porta <= 0) {
    std::fprintf(stderr, "backoffice-sim: não foi possível escutar em %s:%d\n", opcoes.endereco.c_str(), opcoes.porta);
    return 1;
  }
  if (soqueteEscuta >= 0) ::listen(soqueteEscuta, SOMAXCONN);
  // The socket already listens (connections queue in its backlog), so the port can be
  // announced before the accept loop starts.
  if (!opcoes.arquivoPorta.empty()) {
    try {
      zandrino::GravarArquivoAtomico(opcoes.arquivoPorta, std::to_string(porta) + "\n");
    } catch (const std::exception& e) {
      std::fprintf(stderr, "backoffice-sim: %s\n", e.what());
      return 1;
    }
  }
  std::fprintf(stderr, "backoffice-sim: escutando em %s:%d\n", opcoes.endereco.c_str(), porta);

  std::atomic<bool> sinalRecebido{false};
  std::thread vigia([&] {
    int sinal = 0;
    sigwait(&sinais, &sinal);
    sinalRecebido = true;
    simulador.Encerrar();
    // The library ignores a stop that comes before its accept loop runs.
    for (int i = 0; i < 2000 && !servidor.is_running(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    servidor.stop();
  });

  servidor.listen_after_bind();
  // Returning without a signal means the accept loop failed: wake the watcher (the
  // signal is blocked, so sigwait takes it) so it can be joined.
  if (!sinalRecebido) pthread_kill(vigia.native_handle(), SIGTERM);
  vigia.join();
  std::fprintf(stderr, "backoffice-sim: encerrado\n");
  return 0;
}
