#pragma once
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace zandrino {

// Sends Datadog records on a background thread so that no caller waits for
// the network. Records beyond the queue's limit are dropped: the error log
// must never grow without bound when the intake is unreachable.
class EnvioDatadog {
 public:
  static EnvioDatadog& Instancia();
  void Enfileirar(std::string corpoJson);
  bool Aguardar(int timeoutMs);

 private:
  EnvioDatadog();
  void Trabalhar();
  static void Enviar(const std::string& corpoJson);

  std::mutex guarda_;
  std::condition_variable sinal_;
  std::condition_variable vazio_;
  std::deque<std::string> fila_;
  int emAndamento_ = 0;
  std::thread trabalhador_;
};

}  // namespace zandrino
