#pragma once
#include <chrono>
#include <memory>
#include <string>

namespace zandrino {

// How long to insist on a lock file and when one left behind is abandoned.
struct ParametrosTrava {
  std::chrono::milliseconds espera{100};
  int novasTentativas = 500;
  std::chrono::seconds validade{std::chrono::minutes(5)};
};

// A lock shared by every process that runs from the same folder: whoever
// creates the file holds the lock, and it is gone when the holder releases
// it. The file holds the date and time it was taken.
class TravaArquivo {
 public:
  // Takes the lock, waiting between tries; nothing when every try failed. A
  // file older than `validade` was left by a program that died holding it
  // and is removed first.
  static std::unique_ptr<TravaArquivo> Tomar(const std::string& caminho,
                                             const ParametrosTrava& parametros);
  ~TravaArquivo();

  TravaArquivo(const TravaArquivo&) = delete;
  TravaArquivo& operator=(const TravaArquivo&) = delete;

 private:
  TravaArquivo(std::string caminho, int fd) : caminho_(std::move(caminho)), fd_(fd) {}
  std::string caminho_;
  int fd_;
};

}  // namespace zandrino
