#include "host/listener/chave_escuta.h"

#include "host/core/estado_processo.h"
#include "host/http/configurar.h"
#include "host/http/credenciais_servico.h"
#include "host/listener/interfaces_escuta.h"
#include "host/log/log.h"
#include "host/settings/settings.h"

namespace zandrino {
namespace {

SenhaServico SenhaAtual() {
  const std::string senha = LerCredenciaisServico().senha;
  if (senha.empty()) return SenhaServico::EmBranco;
  return senha == kSenhaServicoPadrao ? SenhaServico::Padrao : SenhaServico::Propria;
}

}  // namespace

ChaveEscuta::ChaveEscuta(EtapasEscuta etapas) : etapas_(std::move(etapas)) {}

ChaveEscuta::~ChaveEscuta() { Parar(); }

void ChaveEscuta::Pressionar() {
  std::lock_guard lock(guarda_);
  if (etapas_.verificacoesInicio && !etapas_.verificacoesInicio(Legenda())) return;
  if (etapas_.prepararControladores) etapas_.prepararControladores();
  if (servidor_.Escutando()) {
    Parar();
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
  // Read at every start: a changed Servidor/Interfaces takes effect at the next one.
  PlanoEscuta plano = PlanejarEscuta(LerIni("Servidor", "Interfaces", CaminhoIni(), ""), SenhaAtual());
  {
    std::lock_guard lock(guardaAvisos_);
    avisos_.clear();
  }
  for (const auto& aviso : plano.avisos) Avisar(aviso);
  for (const auto& omitido : servidor_.EscutarEm(plano.enderecos, EstadoProcesso::Instancia().PortaServidor()))
    Avisar(MensagemEnderecoOmitido(omitido.endereco, omitido.motivo));
  if (etapas_.aoEscutar) etapas_.aoEscutar(servidor_.PortaAtual(), servidor_.EnderecosAtuais());
}

void ChaveEscuta::Avisar(const std::string& aviso) {
  {
    std::lock_guard lock(guardaAvisos_);
    avisos_.push_back(aviso);
  }
  TLog::SalvarLogTexto(aviso);
  if (etapas_.aoAvisar) etapas_.aoAvisar(aviso);
}

void ChaveEscuta::Parar() {
  servidor_.Parar();
  std::lock_guard lock(guardaAvisos_);
  avisos_.clear();
}

bool ChaveEscuta::Escutando() const { return servidor_.Escutando(); }

std::string ChaveEscuta::Legenda() const { return Escutando() ? LegendaParar : LegendaIniciar; }

bool ChaveEscuta::Configurado() const {
  std::lock_guard lock(guarda_);
  return bIniciou_;
}

int ChaveEscuta::PortaAtual() const { return servidor_.PortaAtual(); }

std::vector<std::string> ChaveEscuta::EnderecosAtuais() const { return servidor_.EnderecosAtuais(); }

std::vector<std::string> ChaveEscuta::AvisosEscuta() const {
  std::lock_guard lock(guardaAvisos_);
  return avisos_;
}

void ChaveEscuta::DescarregarLogAcesso() {
  std::shared_ptr<LogAcesso> log;
  {
    std::lock_guard lock(guarda_);
    log = logAcesso_;
  }
  if (log) log->Descarregar();
}

}  // namespace zandrino
