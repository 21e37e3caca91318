#include "host/listener/chave_escuta.h"

#include "host/core/estado_processo.h"
#include "host/http/configurar.h"

namespace zandrino {

ChaveEscuta::ChaveEscuta(EtapasEscuta etapas) : etapas_(std::move(etapas)) {}

ChaveEscuta::~ChaveEscuta() { Parar(); }

void ChaveEscuta::Pressionar() {
  std::lock_guard lock(guarda_);
  if (etapas_.verificacoesInicio && !etapas_.verificacoesInicio(Legenda())) return;
  if (etapas_.prepararControladores) etapas_.prepararControladores();
  if (servidor_.Escutando()) {
    servidor_.Parar();
    return;
  }
  Iniciar();
}

void ChaveEscuta::Iniciar() {
  if (!bIniciou_) {
    logAcesso_ = Configurar(servidor_);
    if (etapas_.registrarRotas) etapas_.registrarRotas(servidor_.Rotas());
    // Set before anything else can fail, so the chain is never installed twice.
    bIniciou_ = true;
  }
  if (!inicioUnicoFeito_) {
    // A failure here (an unreadable proxy password) abandons this start; the
    // next press tries the once-per-process work again.
    if (etapas_.inicioUnico) etapas_.inicioUnico();
    inicioUnicoFeito_ = true;
  }
  servidor_.Escutar("0.0.0.0", EstadoProcesso::Instancia().PortaServidor());
  if (etapas_.aoEscutar) etapas_.aoEscutar(servidor_.PortaAtual());
}

void ChaveEscuta::Parar() { servidor_.Parar(); }

bool ChaveEscuta::Escutando() const { return servidor_.Escutando(); }

std::string ChaveEscuta::Legenda() const { return Escutando() ? LegendaParar : LegendaIniciar; }

bool ChaveEscuta::Configurado() const {
  std::lock_guard lock(guarda_);
  return bIniciou_;
}

int ChaveEscuta::PortaAtual() const { return servidor_.PortaAtual(); }

void ChaveEscuta::DescarregarLogAcesso() {
  std::shared_ptr<LogAcesso> log;
  {
    std::lock_guard lock(guarda_);
    log = logAcesso_;
  }
  if (log) log->Descarregar();
}

}  // namespace zandrino
