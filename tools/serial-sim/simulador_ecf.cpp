#include "simulador_ecf.h"

#include <chrono>
#include <stdexcept>
#include <thread>

namespace zandrino::sim {

bool ProtocoloECFSimConhecido(const std::string& protocolo) { return protocolo == "escecf"; }

SimuladorECF::SimuladorECF(const std::string& protocolo, const std::string& pasta, const std::string& link,
                           int velocidade)
    : protocolo_(protocolo), pasta_(pasta), link_(link), velocidade_(velocidade) {
  if (!ProtocoloECFSimConhecido(protocolo)) throw std::runtime_error("protocolo de ECF desconhecido: " + protocolo);
  Religar();
}

SimuladorECF::~SimuladorECF() { CortarEnergia(); }

std::string SimuladorECF::Caminho() const { return serial_ ? serial_->Caminho() : link_; }

void SimuladorECF::CortarEnergia() {
  serial_.reset();  // joins the serial thread: no call reaches the emulator after this
  emulador_.reset();
}

void SimuladorECF::Religar() {
  CortarEnergia();
  emulador_ = std::make_unique<EmuladorEscECF>(pasta_);
  OpcoesSimulador o;
  o.tipo = TipoDispositivo::Atendente;
  o.link = link_;
  EmuladorEscECF* emulador = emulador_.get();
  const int velocidade = velocidade_;
  o.atendente = [emulador, velocidade](std::string_view bytes) {
    std::string resposta = emulador->Receber(bytes);
    if (velocidade > 0 && !resposta.empty())
      std::this_thread::sleep_for(std::chrono::microseconds((bytes.size() + resposta.size()) * 10'000'000LL /
                                                            velocidade));
    return resposta;
  };
  serial_ = std::make_unique<SimuladorSerial>(o);
}

}  // namespace zandrino::sim
