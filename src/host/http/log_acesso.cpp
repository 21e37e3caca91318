#include "host/http/log_acesso.h"

#include <chrono>
#include <cstdio>
#include "platform/base/data_local.h"

namespace zandrino {
namespace {
constexpr size_t LimiteFila = 64 * 1024 * 1024;  // bytes; beyond this, lines are dropped rather than memory
// Lines are written in batches: the writer wakes on this period, or at once
// when a batch is full, so a busy service does not wake it for every request.
constexpr auto Periodo = std::chrono::milliseconds(200);
constexpr size_t Lote = 512;
constexpr size_t MaiorLoteGuardado = 4 * 1024 * 1024;

}  // namespace

LogAcesso::LogAcesso(std::string pasta) : pasta_(std::move(pasta)), trabalhador_([this] { Trabalhar(); }) {}

LogAcesso::~LogAcesso() {
  {
    std::lock_guard lock(guarda_);
    parar_ = true;
  }
  sinal_.notify_all();
  trabalhador_.join();
}

void LogAcesso::Registrar(std::string_view linha) {
  bool cheio;
  {
    std::lock_guard lock(guarda_);
    if (fila_.size() + linha.size() >= LimiteFila) return;
    fila_.append(linha);
    fila_ += '\n';
    cheio = ++linhasNaFila_ == Lote;
  }
  if (cheio) sinal_.notify_one();
}

void LogAcesso::Descarregar() {
  std::unique_lock lock(guarda_);
  descarregar_ = true;
  sinal_.notify_one();
  gravado_.wait(lock, [this] { return fila_.empty() && !gravando_; });
}

void LogAcesso::Trabalhar() {
  std::unique_lock lock(guarda_);
  for (;;) {
    sinal_.wait_for(lock, Periodo, [this] { return parar_ || descarregar_ || linhasNaFila_ >= Lote; });
    descarregar_ = false;
    if (fila_.empty()) {
      gravado_.notify_all();
      if (parar_) return;
      continue;
    }
    lote_.swap(fila_);
    linhasNaFila_ = 0;
    gravando_ = true;
    lock.unlock();
    Gravar(lote_);
    lote_.clear();
    if (lote_.capacity() > MaiorLoteGuardado) std::string().swap(lote_);  // a burst's room goes back
    lock.lock();
    gravando_ = false;
    gravado_.notify_all();
  }
}

void LogAcesso::Gravar(const std::string& texto) {
  // Write errors stay here: the access log never fails a request.
  std::string caminho = pasta_ + AgoraFormatado("access_%Y-%m-%d.log");
  std::FILE* arquivo = std::fopen(caminho.c_str(), "a");
  if (!arquivo) return;
  std::fwrite(texto.data(), 1, texto.size(), arquivo);
  std::fclose(arquivo);
}

}  // namespace zandrino
