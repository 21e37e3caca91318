#include "simulador_serial.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace zandrino::sim {
namespace {

constexpr char ENQ = 0x05;

}  // namespace

SimuladorSerial::SimuladorSerial(OpcoesSimulador opcoes) : opcoes_(std::move(opcoes)) {
  AbrirTerminal();
  fio_ = std::thread([this] { Rodar(); });
}

SimuladorSerial::~SimuladorSerial() {
  parar_ = true;
  if (fio_.joinable()) fio_.join();
  FecharTerminal();
  if (!opcoes_.link.empty()) ::unlink(opcoes_.link.c_str());
}

void SimuladorSerial::AbrirTerminal() {
  int m = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (m < 0 || ::grantpt(m) != 0 || ::unlockpt(m) != 0) throw std::runtime_error("posix_openpt falhou");
  char nome[128];
  if (::ptsname_r(m, nome, sizeof nome) != 0) throw std::runtime_error("ptsname falhou");
  int e = ::open(nome, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (e < 0) throw std::runtime_error(std::string("abrir ") + nome + ": " + std::strerror(errno));
  termios t{};
  ::tcgetattr(e, &t);
  ::cfmakeraw(&t);
  ::tcsetattr(e, TCSANOW, &t);
  ::fcntl(m, F_SETFL, ::fcntl(m, F_GETFL) | O_NONBLOCK);
  std::lock_guard lock(guarda_);
  mestre_ = m;
  escravo_ = e;
  dispositivo_ = nome;
  if (!opcoes_.link.empty()) {
    std::string temporario = opcoes_.link + ".novo";
    ::unlink(temporario.c_str());
    if (::symlink(nome, temporario.c_str()) != 0 || ::rename(temporario.c_str(), opcoes_.link.c_str()) != 0)
      throw std::runtime_error("link " + opcoes_.link + ": " + std::strerror(errno));
  }
}

void SimuladorSerial::FecharTerminal() {
  std::lock_guard lock(guarda_);
  if (mestre_ >= 0) ::close(mestre_);
  if (escravo_ >= 0) ::close(escravo_);
  mestre_ = escravo_ = -1;
}

std::string SimuladorSerial::Caminho() const {
  std::lock_guard lock(guarda_);
  return opcoes_.link.empty() ? dispositivo_ : opcoes_.link;
}

void SimuladorSerial::DefinirPeso(double peso) {
  std::lock_guard lock(guarda_);
  opcoes_.peso = peso;
}

void SimuladorSerial::DefinirEstado(EstadoBalancaSim estado) {
  std::lock_guard lock(guarda_);
  opcoes_.estado = estado;
}

std::string SimuladorSerial::Recebido() const {
  std::lock_guard lock(guarda_);
  return recebido_;
}

void SimuladorSerial::Desconectar() { desconectar_ = true; }

void SimuladorSerial::Enviar(const std::string& bytes) {
  int m;
  {
    std::lock_guard lock(guarda_);
    m = mestre_;
  }
  size_t feito = 0;
  for (int tentativas = 0; feito < bytes.size() && tentativas < 200; ++tentativas) {
    ssize_t n = ::write(m, bytes.data() + feito, bytes.size() - feito);
    if (n > 0) feito += static_cast<size_t>(n);
    else if (n < 0 && errno != EAGAIN && errno != EINTR) return;
    else std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void SimuladorSerial::Atender(const std::string& bytes) {
  OpcoesSimulador o;
  {
    std::lock_guard lock(guarda_);
    recebido_ += bytes;
    o = opcoes_;
  }
  if (o.tipo == TipoDispositivo::Atendente) {
    if (o.atendente) {
      std::string resposta = o.atendente(bytes);
      if (!resposta.empty()) Enviar(resposta);
    }
    return;
  }
  if (o.tipo == TipoDispositivo::Balanca) {
    for (char c : bytes) {
      if (c != ENQ || o.protocolo == "continuo") continue;
      ++pedidos_;
      if (o.estado == EstadoBalancaSim::Muda) continue;
      if (o.estado == EstadoBalancaSim::Desconectar) {
        desconectar_ = true;
        return;
      }
      Enviar(QuadroBalanca(o.protocolo, o.peso, o.estado));
    }
    return;
  }
}

void SimuladorSerial::Rodar() {
  auto proximo = std::chrono::steady_clock::now();
  while (!parar_) {
    if (desconectar_) {
      desconectar_ = false;
      FecharTerminal();
      {
        std::lock_guard lock(guarda_);
        opcoes_.estado = EstadoBalancaSim::Estavel;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      AbrirTerminal();
    }
    int m;
    OpcoesSimulador o;
    {
      std::lock_guard lock(guarda_);
      m = mestre_;
      o = opcoes_;
    }
    if (o.tipo == TipoDispositivo::Balanca && o.protocolo == "continuo" && o.estado != EstadoBalancaSim::Muda &&
        std::chrono::steady_clock::now() >= proximo) {
      Enviar(QuadroBalanca(o.protocolo, o.peso, o.estado));
      proximo = std::chrono::steady_clock::now() + std::chrono::milliseconds(o.intervaloMs);
    }
    pollfd p{m, POLLIN, 0};
    int r = ::poll(&p, 1, 10);
    if (r > 0 && (p.revents & POLLIN)) {
      char bloco[4096];
      ssize_t n = ::read(m, bloco, sizeof bloco);
      if (n > 0) {
        std::string bytes(bloco, static_cast<size_t>(n));
        if (!o.gravar.empty()) {
          if (FILE* f = std::fopen(o.gravar.c_str(), "ab")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
          }
        }
        Atender(bytes);
      }
    }
  }
}

}  // namespace zandrino::sim
