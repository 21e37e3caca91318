#include "platform/serial/porta_serial_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

namespace zandrino {
namespace {

using Relogio = std::chrono::steady_clock;

speed_t Velocidade(int v) {
  switch (v) {
    case 110: return B110;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;  // 14400 and 56000 have no terminal constant
  }
}

class PortaTerminal : public PortaSerial {
 public:
  PortaTerminal(int fd, std::string dispositivo) : fd_(fd), dispositivo_(std::move(dispositivo)) {}
  ~PortaTerminal() override { ::close(fd_); }

  void Configurar(const ConfiguracaoSerial& c) {
    termios t{};
    if (tcgetattr(fd_, &t) != 0) Falhar("configurar");
    cfmakeraw(&t);
    speed_t v = Velocidade(c.velocidade);
    if (v == B0) throw ESerial("Velocidade não suportada na porta serial " + dispositivo_ + ": " + std::to_string(c.velocidade));
    cfsetispeed(&t, v);
    cfsetospeed(&t, v);
    static constexpr tcflag_t kBits[] = {CS5, CS6, CS7, CS8};
    t.c_cflag = (t.c_cflag & ~CSIZE) | kBits[c.bitsDados - 5];
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~(PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    switch (c.paridade) {
      case Paridade::Nenhuma: break;
      case Paridade::Impar: t.c_cflag |= PARENB | PARODD; break;
      case Paridade::Par: t.c_cflag |= PARENB; break;
      case Paridade::Marca: t.c_cflag |= PARENB | PARODD | CMSPAR; break;
      case Paridade::Espaco: t.c_cflag |= PARENB | CMSPAR; break;
    }
    if (c.parada != BitsParada::Um) t.c_cflag |= CSTOPB;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (c.fluxo == ControleFluxo::XonXoff) t.c_iflag |= IXON | IXOFF;
    if (c.fluxo == ControleFluxo::RtsCts) t.c_cflag |= CRTSCTS;
    // DTR/DSR has no terminal flag; the lines stay as the driver sets them.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (tcsetattr(fd_, TCSANOW, &t) != 0) Falhar("configurar");
  }

  void Escrever(std::string_view bytes, std::chrono::milliseconds limite) override {
    const auto fim = Relogio::now() + limite;
    size_t feito = 0;
    while (feito < bytes.size()) {
      pollfd p{fd_, POLLOUT, 0};
      int espera = static_cast<int>(std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(fim - Relogio::now()).count()));
      int r = ::poll(&p, 1, espera);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) Falhar("escrever em");
      if (r == 0) throw ESerial("Tempo esgotado ao escrever na porta serial " + dispositivo_);
      if (p.revents & (POLLHUP | POLLERR)) Desconectada();
      ssize_t n = ::write(fd_, bytes.data() + feito, bytes.size() - feito);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n < 0) errno == EIO ? Desconectada() : Falhar("escrever em");
      feito += static_cast<size_t>(n);
    }
    // The bytes left the port, within the same limit (tcdrain has none).
    for (int pendentes = 0; ::ioctl(fd_, TIOCOUTQ, &pendentes) == 0 && pendentes > 0;) {
      if (Relogio::now() >= fim) throw ESerial("Tempo esgotado ao escrever na porta serial " + dispositivo_);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  std::string Ler(size_t maximo, std::chrono::milliseconds limite, const RespostaCompleta& completa) override {
    std::string lido;
    const auto fim = Relogio::now() + limite;
    char bloco[256];
    while (lido.size() < maximo) {
      auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(fim - Relogio::now()).count();
      if (resta <= 0) break;
      pollfd p{fd_, POLLIN, 0};
      int r = ::poll(&p, 1, static_cast<int>(resta));
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) Falhar("ler");
      if (r == 0) break;
      if (!(p.revents & POLLIN)) Desconectada();  // hang-up with nothing left to read
      ssize_t n = ::read(fd_, bloco, std::min(sizeof bloco, maximo - lido.size()));
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n < 0 && errno == EIO) Desconectada();
      if (n < 0) Falhar("ler");
      if (n == 0) Desconectada();
      lido.append(bloco, static_cast<size_t>(n));
      if (completa && completa(lido)) break;
    }
    return lido;
  }

  void DescartarEntrada() override { tcflush(fd_, TCIFLUSH); }
  const std::string& Dispositivo() const override { return dispositivo_; }

 private:
  [[noreturn]] void Falhar(const char* acao) {
    const int erro = errno;
    throw ESerial("Não foi possível " + std::string(acao) + " a porta serial " + dispositivo_ + ": " + std::strerror(erro));
  }
  [[noreturn]] void Desconectada() { throw ESerial("A porta serial " + dispositivo_ + " foi desconectada"); }

  int fd_;
  std::string dispositivo_;
};

}  // namespace

std::unique_ptr<PortaSerial> AbrirPortaTerminal(const ConfiguracaoSerial& c) {
  int fd = ::open(c.dispositivo.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    throw ESerial("Não foi possível abrir a porta serial " + c.dispositivo + ": " + std::strerror(errno));
  if (!::isatty(fd)) {
    ::close(fd);
    throw ESerial("Não foi possível abrir a porta serial " + c.dispositivo + ": não é uma porta serial");
  }
  auto porta = std::make_unique<PortaTerminal>(fd, c.dispositivo);
  porta->Configurar(c);
  return porta;
}

}  // namespace zandrino
