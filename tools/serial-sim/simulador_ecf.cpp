#include "simulador_ecf.h"

#include <stdexcept>

namespace zandrino::sim {

bool ProtocoloECFSimConhecido(const std::string& protocolo) { return protocolo == "escecf"; }

SimuladorECF::SimuladorECF(const std::string& protocolo, const std::string& pasta, const std::string& link)
    : protocolo_(protocolo), pasta_(pasta), link_(link) {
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
  o.atendente = [emulador](std::string_view bytes) { return emulador->Receber(bytes); };
  serial_ = std::make_unique<SimuladorSerial>(o);
}

}  // namespace zandrino::sim
