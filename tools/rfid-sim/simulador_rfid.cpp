#include "simulador_rfid.h"

#include <chrono>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace zandrino::sim {
namespace {

std::string MensagemJson(int codigo, const std::string& mensagem) {
  return nlohmann::json{{"codigo", codigo}, {"mensagem", mensagem}, {"json", ""}}.dump();
}

}  // namespace

SimuladorRfid::SimuladorRfid()
    : etiquetas_{"E28011606000020D1D5A3B41", "E28011606000020D1D5A3B42"} {
  servidor_.Get(".*", [this](const httplib::Request& pedido, httplib::Response& resposta) { Atender(pedido, resposta); });
  auto recusar = [this](const httplib::Request& pedido, httplib::Response& resposta) {
    {
      std::lock_guard trava(mutex_);
      chamadas_.push_back(pedido.method + " " + pedido.target);
    }
    resposta.status = 405;
  };
  servidor_.Post(".*", recusar);
  servidor_.Put(".*", recusar);
  servidor_.Delete(".*", recusar);
  porta_ = servidor_.bind_to_any_port("127.0.0.1");
  if (porta_ <= 0) throw std::runtime_error("rfid-sim: no free loopback port");
  linha_ = std::thread([this] { servidor_.listen_after_bind(); });
  while (!servidor_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

SimuladorRfid::~SimuladorRfid() {
  {
    std::lock_guard trava(mutex_);
    encerrando_ = true;
  }
  parar_.notify_all();
  servidor_.stop();
  if (linha_.joinable()) linha_.join();
}

void SimuladorRfid::DefinirModo(ModoRfid modo) {
  std::lock_guard trava(mutex_);
  modo_ = modo;
}

void SimuladorRfid::DefinirEtiquetas(std::vector<std::string> epcs) {
  std::lock_guard trava(mutex_);
  etiquetas_ = std::move(epcs);
}

void SimuladorRfid::DefinirMensagemFalha(std::string mensagem) {
  std::lock_guard trava(mutex_);
  mensagemFalha_ = std::move(mensagem);
}

std::vector<std::string> SimuladorRfid::Chamadas() const {
  std::lock_guard trava(mutex_);
  return chamadas_;
}

std::vector<std::string> SimuladorRfid::Buffer() const {
  std::lock_guard trava(mutex_);
  return buffer_;
}

bool SimuladorRfid::Lendo() const {
  std::lock_guard trava(mutex_);
  return lendo_;
}

void SimuladorRfid::Atender(const httplib::Request& pedido, httplib::Response& resposta) {
  std::unique_lock trava(mutex_);
  chamadas_.push_back(pedido.method + " " + pedido.target);
  switch (modo_) {
    case ModoRfid::Falha500:
      resposta.status = 500;
      resposta.set_content(MensagemJson(500, mensagemFalha_), "application/json");
      return;
    case ModoRfid::Falha500Texto:
      resposta.status = 500;
      resposta.set_content("Internal Server Error", "text/plain");
      return;
    case ModoRfid::Mudo:
      // Holds the connection until the simulator ends; the caller's time-out decides.
      parar_.wait_for(trava, std::chrono::seconds(60), [this] { return encerrando_; });
      resposta.status = 503;
      return;
    case ModoRfid::Normal:
      break;
  }
  const std::string& caminho = pedido.path;
  auto lerEtiquetas = [&] {
    lendo_ = true;
    buffer_ = etiquetas_;
  };
  if (caminho == "/ItagRFIDMonitor/CarregaComando") {
    const std::string comando = pedido.get_param_value("comando");
    if (comando == "iniciar") {
      lerEtiquetas();
    } else if (comando == "parar") {
      lendo_ = false;
    } else if (comando == "limparLeitura") {
      buffer_.clear();
    } else {
      resposta.status = 400;
      resposta.set_content(MensagemJson(400, "Comando desconhecido: " + comando), "application/json");
      return;
    }
    resposta.set_content("OK", "text/plain");
  } else if (caminho == "/ItagRFIDMonitor/RetornaTag") {
    resposta.set_content(nlohmann::json(buffer_).dump(), "application/json");
  } else if (caminho == "/middlewarespdv/readandclearbuffer") {
    buffer_.clear();
    lerEtiquetas();
    resposta.set_content(R"({"status":"reading"})", "application/json");
  } else if (caminho == "/middlewarespdv/stop") {
    lendo_ = false;
    resposta.set_content(R"({"status":"stopped"})", "application/json");
  } else if (caminho == "/middlewarespdv/buffer") {
    resposta.set_content(nlohmann::json{{"epcs", buffer_}}.dump(), "application/json");
  } else if (caminho == "/middlewarespdv/clearbuffer") {
    buffer_.clear();
    resposta.set_content(R"({"status":"cleared"})", "application/json");
  } else if (caminho == "/") {
    resposta.set_content("rfid-sim", "text/plain");
  } else {
    resposta.status = 404;
    resposta.set_content(MensagemJson(404, "Caminho desconhecido: " + caminho), "application/json");
  }
}

}  // namespace zandrino::sim
