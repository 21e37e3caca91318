#pragma once
#include <atomic>
#include <functional>
#include <string_view>
#include <mutex>
#include <string>
#include <thread>

#include "quadros_balanca_sim.h"

namespace zandrino::sim {

enum class TipoDispositivo { Balanca, Etiqueta, Atendente };

struct OpcoesSimulador {
  TipoDispositivo tipo = TipoDispositivo::Balanca;
  std::string protocolo = "toledo";  // scale protocol (see QuadroBalanca)
  double peso = 1.25;
  EstadoBalancaSim estado = EstadoBalancaSim::Estavel;
  int intervaloMs = 50;              // continuous sender
  std::string link;                  // when set, a symbolic link to the device, kept across reconnections
  std::string gravar;                // label printer: file that receives every byte
  // TipoDispositivo::Atendente: the device's side of a request/answer
  // protocol (bytes received in, bytes to send back out).
  std::function<std::string(std::string_view)> atendente;
};

// One device behind a pseudo-terminal, played by a thread of its own.
class SimuladorSerial {
 public:
  explicit SimuladorSerial(OpcoesSimulador opcoes);
  ~SimuladorSerial();
  SimuladorSerial(const SimuladorSerial&) = delete;
  SimuladorSerial& operator=(const SimuladorSerial&) = delete;

  // The path a client opens: the link when one was asked for, else the
  // pseudo-terminal itself.
  std::string Caminho() const;
  void DefinirPeso(double peso);
  void DefinirEstado(EstadoBalancaSim estado);
  // Weight requests (ENQ) received so far, answered or not.
  int Pedidos() const { return pedidos_; }
  // Every byte received (the label printer's record).
  std::string Recebido() const;
  // Closes the pseudo-terminal as an unplugged cable would, then opens a new
  // one behind the same link.
  void Desconectar();

 private:
  void AbrirTerminal();
  void FecharTerminal();
  void Rodar();
  void Atender(const std::string& bytes);
  void Enviar(const std::string& bytes);

  OpcoesSimulador opcoes_;
  mutable std::mutex guarda_;
  int mestre_ = -1;
  int escravo_ = -1;  // kept open so the master never sees a hang-up between clients
  std::string dispositivo_;
  std::string recebido_;
  std::atomic<int> pedidos_{0};
  std::atomic<bool> parar_{false};
  std::atomic<bool> desconectar_{false};
  std::thread fio_;
};

}  // namespace zandrino::sim
