#pragma once
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace zandrino {

// The access log: one file per day ("access_yyyy-mm-dd.log") in its folder,
// one line per request. Lines are queued by request threads and appended by
// a background thread, so a slow disk never delays an answer. Queued lines
// share one text buffer whose room is kept between batches: a busy service
// allocates nothing per line here, and no line is freed by another thread.
class LogAcesso {
 public:
  explicit LogAcesso(std::string pasta);
  ~LogAcesso();
  LogAcesso(const LogAcesso&) = delete;
  LogAcesso& operator=(const LogAcesso&) = delete;

  void Registrar(std::string_view linha);
  // Waits until every queued line was written (tests, orderly exit).
  void Descarregar();
  const std::string& Pasta() const { return pasta_; }

 private:
  void Trabalhar();
  void Gravar(const std::string& texto);

  std::string pasta_;
  std::mutex guarda_;
  std::condition_variable sinal_;
  std::condition_variable gravado_;
  std::string fila_;       // queued lines, each ended by "\n"
  size_t linhasNaFila_ = 0;
  std::string lote_;  // the batch being written; its room is reused
  bool gravando_ = false;
  bool descarregar_ = false;
  bool parar_ = false;
  std::thread trabalhador_;
};

}  // namespace zandrino
