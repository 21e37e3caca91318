#include "host/log/envio_datadog.h"

#include "host/core/programa.h"
#include "platform/http_client/cliente_http.h"
#include "platform/ini/ini_profile.h"

namespace zandrino {
namespace {
constexpr size_t LimiteFila = 1000;
constexpr const char* UrlPadrao = "https://http-intake.logs.datadoghq.com/v1/input";
constexpr const char* ChavePadrao = "c90e3b6d21f4a58e7c0b9d3f6a2e1c47";

// Read afresh for every record, straight from the main settings file: the
// settings library logs its own failures, so the log must not need it.
std::string LerDestino(const std::string& chave, const std::string& padrao) {
  try {
    return LerPerfilIni(CaminhoIni(), "DATADOG", chave, padrao);
  } catch (const std::exception&) {
    return padrao;
  }
}
}  // namespace

EnvioDatadog& EnvioDatadog::Instancia() {
  // Never destroyed: records may still be queued while the process exits.
  static auto* envio = new EnvioDatadog();
  return *envio;
}

EnvioDatadog::EnvioDatadog() : trabalhador_([this] { Trabalhar(); }) { trabalhador_.detach(); }

void EnvioDatadog::Enfileirar(std::string corpoJson) {
  {
    std::lock_guard lock(guarda_);
    if (fila_.size() >= LimiteFila) return;
    fila_.push_back(std::move(corpoJson));
  }
  sinal_.notify_one();
}

bool EnvioDatadog::Aguardar(int timeoutMs) {
  std::unique_lock lock(guarda_);
  return vazio_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                         [this] { return fila_.empty() && emAndamento_ == 0; });
}

void EnvioDatadog::Trabalhar() {
  for (;;) {
    std::string corpo;
    {
      std::unique_lock lock(guarda_);
      sinal_.wait(lock, [this] { return !fila_.empty(); });
      corpo = std::move(fila_.front());
      fila_.pop_front();
      ++emAndamento_;
    }
    Enviar(corpo);
    {
      std::lock_guard lock(guarda_);
      --emAndamento_;
    }
    vazio_.notify_all();
  }
}

void EnvioDatadog::Enviar(const std::string& corpoJson) {
  try {
    PedidoHttp pedido;
    pedido.metodo = "POST";
    pedido.url = LerDestino("URL", UrlPadrao);
    pedido.cabecalhos = {{"Accept", "*/*"},
                         {"Accept-Encoding", "gzip, deflate, br"},
                         {"Connection", "keep-alive"},
                         {"DD-API-KEY", LerDestino("API_KEY", ChavePadrao)},
                         {"Content-Type", "application/json"}};
    pedido.corpo = corpoJson;
    pedido.timeoutMs = 15000;
    // The answer is not examined: the intake is best effort.
    CriarClienteHttp()->Executar(pedido);
  } catch (...) {
  }
}

}  // namespace zandrino
