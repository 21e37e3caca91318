#include "host/log/envio_datadog.h"

#include "host/core/programa.h"
#include "host/core/versao.h"
#include "host/json/datadog.h"
#include "host/json/mapeador.h"
#include "platform/http_client/cliente_http.h"
#include "platform/ini/ini_profile.h"

namespace zandrino {
namespace {
constexpr const char* UrlPadrao = "https://http-intake.logs.datadoghq.com/v1/input";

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

// The worker belongs to the process-long instance and lives as long as it.
EnvioDatadog::EnvioDatadog() : trabalhador_([this] { Trabalhar(); }) {}

void EnvioDatadog::Enfileirar(std::string corpoJson) {
  // No key of our own is built in: without the shop's key in the settings
  // nothing is sent (the system log still has every entry).
  if (LerDestino("API_KEY", "").empty()) return;
  {
    std::lock_guard lock(guarda_);
    if (fila_.size() >= kLimiteRegistros || bytesNaFila_ + corpoJson.size() > kLimiteBytes) {
      ++descartados_;
      return;
    }
    bytesNaFila_ += corpoJson.size();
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
      bytesNaFila_ -= corpo.size();
      ++emAndamento_;
    }
    const bool respondeu = Enviar(corpo);
    uint64_t descartados = 0;
    {
      std::lock_guard lock(guarda_);
      if (respondeu) std::swap(descartados, descartados_);
    }
    // The intake is back: it learns how many entries it never got. Should
    // this send fail, the count is kept for the next answer.
    if (descartados > 0 && !Enviar(RegistroDescartados(descartados))) {
      std::lock_guard lock(guarda_);
      descartados_ += descartados;
    }
    {
      std::lock_guard lock(guarda_);
      --emAndamento_;
    }
    vazio_.notify_all();
  }
}

uint64_t EnvioDatadog::Descartados() {
  std::lock_guard lock(guarda_);
  return descartados_;
}

std::string EnvioDatadog::RegistroDescartados(uint64_t quantos) {
  TDataDog registro;
  registro.Fddsource = "api";
  registro.Fddtags = std::string("env:prod,user:quelmar,versao:") + VersaoPrograma + ",empresa:";
  registro.Fmessage = std::to_string(quantos) +
                      " entradas do log de erros descartadas: fila de envio ao Datadog cheia\r\nEmpresa:";
  registro.Fstatus = "Error";
  return ParaTextoJson(registro);
}

bool EnvioDatadog::Enviar(const std::string& corpoJson) {
  try {
    PedidoHttp pedido;
    pedido.metodo = "POST";
    pedido.url = LerDestino("URL", UrlPadrao);
    pedido.cabecalhos = {{"Accept", "*/*"},
                         {"Accept-Encoding", "gzip, deflate, br"},
                         {"Connection", "keep-alive"},
                         {"DD-API-KEY", LerDestino("API_KEY", "")},
                         {"Content-Type", "application/json"}};
    pedido.corpo = corpoJson;
    pedido.timeoutMs = 15000;
    // The answer's content is not examined: the intake is best effort.
    return CriarClienteHttp()->Executar(pedido).status != 0;
  } catch (...) {
    return false;
  }
}

}  // namespace zandrino
