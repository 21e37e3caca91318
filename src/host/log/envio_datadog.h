#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace zandrino {

// Sends Datadog records on a background thread so that no caller waits for
// the network. The queue is bounded in records and in bytes: with the intake
// hung, records beyond it are dropped and counted, and the count is sent as a
// record of its own once the intake answers again.
class EnvioDatadog {
 public:
  // Room of the queue.
  static constexpr size_t kLimiteRegistros = 1000;
  static constexpr size_t kLimiteBytes = 4 * 1024 * 1024;

  static EnvioDatadog& Instancia();
  void Enfileirar(std::string corpoJson);
  bool Aguardar(int timeoutMs);
  // Records dropped for lack of room and not reported yet.
  uint64_t Descartados();

 private:
  EnvioDatadog();
  void Trabalhar();
  // True when the intake answered (any HTTP status).
  static bool Enviar(const std::string& corpoJson);
  // The record that reports `quantos` dropped records.
  static std::string RegistroDescartados(uint64_t quantos);

  std::mutex guarda_;
  std::condition_variable sinal_;
  std::condition_variable vazio_;
  std::deque<std::string> fila_;
  size_t bytesNaFila_ = 0;
  uint64_t descartados_ = 0;
  int emAndamento_ = 0;
  std::thread trabalhador_;
};

}  // namespace zandrino
