#pragma once
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace zandrino {

// The access log: one file per day ("access_yyyy-mm-dd.log") in its folder,
// one line per request. Lines are queued by request threads and appended by
// a background thread, so a slow disk never delays an answer.
class LogAcesso {
 public:
  explicit LogAcesso(std::string pasta);
  ~LogAcesso();
  LogAcesso(const LogAcesso&) = delete;
  LogAcesso& operator=(const LogAcesso&) = delete;

  void Registrar(std::string linha);
  // Waits until every queued line was written (tests, orderly exit).
  void Descarregar();
  const std::string& Pasta() const { return pasta_; }

 private:
  void Trabalhar();
  void Gravar(const std::deque<std::string>& linhas);

  std::string pasta_;
  std::mutex guarda_;
  std::condition_variable sinal_;
  std::condition_variable gravado_;
  std::deque<std::string> fila_;
  bool gravando_ = false;
  bool descarregar_ = false;
  bool parar_ = false;
  std::thread trabalhador_;
};

}  // namespace zandrino
