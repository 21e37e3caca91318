#include "platform/serial/porta_serial.h"

#include <libserialport.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <thread>

#include "platform/serial/porta_serial_terminal.h"

namespace zandrino {
namespace {

using Relogio = std::chrono::steady_clock;

std::string UltimoErro() {
  char* texto = sp_last_error_message();
  std::string mensagem = texto ? texto : "erro desconhecido";
  if (texto) sp_free_error_message(texto);
  return mensagem;
}

class PortaLibserialport : public PortaSerial {
 public:
  PortaLibserialport(sp_port* porta, std::string dispositivo) : porta_(porta), dispositivo_(std::move(dispositivo)) {}
  ~PortaLibserialport() override {
    sp_close(porta_);
    sp_free_port(porta_);
  }

  void Configurar(const ConfiguracaoSerial& c) {
    Verificar(sp_open(porta_, SP_MODE_READ_WRITE), "abrir");
    static constexpr sp_parity kParidades[] = {SP_PARITY_NONE, SP_PARITY_ODD, SP_PARITY_EVEN, SP_PARITY_MARK,
                                               SP_PARITY_SPACE};
    static constexpr sp_flowcontrol kFluxos[] = {SP_FLOWCONTROL_NONE, SP_FLOWCONTROL_XONXOFF, SP_FLOWCONTROL_RTSCTS,
                                                 SP_FLOWCONTROL_DTRDSR};
    Verificar(sp_set_baudrate(porta_, c.velocidade), "configurar a velocidade de");
    Verificar(sp_set_bits(porta_, c.bitsDados), "configurar os bits de dados de");
    Verificar(sp_set_parity(porta_, kParidades[static_cast<int>(c.paridade)]), "configurar a paridade de");
    // One and a half stop bits exist only for 5 data bits, which Linux
    // serial drivers give as 2.
    int parada = c.parada == BitsParada::Um ? 1 : 2;
    Verificar(sp_set_stopbits(porta_, parada), "configurar os bits de parada de");
    Verificar(sp_set_flowcontrol(porta_, kFluxos[static_cast<int>(c.fluxo)]), "configurar o controle de fluxo de");
  }

  void Escrever(std::string_view bytes, std::chrono::milliseconds limite) override {
    const auto fim = Relogio::now() + limite;
    unsigned ms = static_cast<unsigned>(std::max<long long>(1, limite.count()));
    sp_return r = sp_blocking_write(porta_, bytes.data(), bytes.size(), ms);
    if (r < 0) Verificar(r, "escrever em");
    if (static_cast<size_t>(r) < bytes.size())
      throw ESerial("Tempo esgotado ao escrever na porta serial " + dispositivo_);
    // The bytes left the port, within the same limit (sp_drain would wait
    // for ever on a printer that holds the line).
    for (;;) {
      sp_return pendentes = sp_output_waiting(porta_);
      if (pendentes <= 0) break;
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
      if (resta <= 0) break;  // 0 would mean "wait for ever" to libserialport
      size_t quer = std::min(sizeof bloco, maximo - lido.size());
      sp_return r = sp_blocking_read_next(porta_, bloco, quer, static_cast<unsigned>(resta));
      if (r < 0) throw ESerial("A porta serial " + dispositivo_ + " foi desconectada: " + UltimoErro());
      lido.append(bloco, static_cast<size_t>(r));
      if (r > 0 && completa && completa(lido)) break;
    }
    return lido;
  }

  void DescartarEntrada() override { sp_flush(porta_, SP_BUF_INPUT); }
  const std::string& Dispositivo() const override { return dispositivo_; }

 private:
  void Verificar(sp_return r, const char* acao) {
    if (r < 0) throw ESerial("Não foi possível " + std::string(acao) + " a porta serial " + dispositivo_ + ": " + UltimoErro());
  }
  sp_port* porta_;
  std::string dispositivo_;
};

}  // namespace

std::unique_lock<std::mutex> ReservarDispositivo(const std::string& dispositivo) {
  // One mutex per device path for the life of the process: a shop has a
  // handful of ports, and a mutex that another thread may hold is never freed.
  static std::mutex guarda;
  static std::map<std::string, std::mutex> travas;
  // A link and the device it points to are one device.
  std::error_code erro;
  std::string chave = std::filesystem::weakly_canonical(dispositivo, erro).string();
  if (erro || chave.empty()) chave = dispositivo;
  std::mutex* trava;
  {
    std::lock_guard lock(guarda);
    trava = &travas[chave];
  }
  return std::unique_lock<std::mutex>(*trava);
}

bool VelocidadeSerialValida(int v) {
  static constexpr int kVelocidades[] = {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200};
  return std::find(std::begin(kVelocidades), std::end(kVelocidades), v) != std::end(kVelocidades);
}

std::unique_ptr<PortaSerial> AbrirPortaSerial(const ConfiguracaoSerial& c) {
  if (c.dispositivo.empty()) throw ESerial("Porta serial não informada");
  if (c.bitsDados < 5 || c.bitsDados > 8)
    throw ESerial("Bits de dados inválidos para a porta serial " + c.dispositivo + ": " + std::to_string(c.bitsDados));
  sp_port* porta = nullptr;
  if (sp_get_port_by_name(c.dispositivo.c_str(), &porta) != SP_OK) {
    // Not a serial device libserialport knows: a pseudo-terminal (simulated
    // devices, serial-over-network bridges) or no device at all.
    return AbrirPortaTerminal(c);
  }
  auto resultado = std::make_unique<PortaLibserialport>(porta, c.dispositivo);
  resultado->Configurar(c);
  return resultado;
}

}  // namespace zandrino
