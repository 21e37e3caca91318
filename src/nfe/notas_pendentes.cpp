#include "nfe/notas_pendentes.h"

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <thread>

#include "host/log/log.h"
#include "nfe/configurar_nfe.h"
#include "platform/nfe/componente_nfe.h"
#include "platform/nfe/diario_nfe.h"

namespace zandrino {

namespace {

constexpr auto kIntervaloAcerto = std::chrono::seconds(60);
// Keys settled or sent per pass: a long queue after a day offline drains
// over several passes, none of which holds SEFAZ for long.
constexpr int kPorPassada = 50;
// Settled journal records are kept this long (the saved procNFe files are
// the fiscal archive; the journal only guards against sending twice).
constexpr std::time_t kRetencaoDiario = 90L * 24 * 3600;

std::string Valor(const nfe::RegistroNota& registro, const char* nome) {
  auto it = registro.contexto.find(nome);
  return it == registro.contexto.end() ? std::string() : it->second;
}

// The company set-up the note was sent (or kept) with.
nfe::ConfiguracaoNfe ConfiguracaoDoRegistro(const nfe::RegistroNota& registro, bool& sincrono) {
  nfe::ConfiguracaoNfe configuracao;
  sincrono = true;
  if (Valor(registro, "modelo") == "65") {
    configuracao = ConfigurarNFeNFCe(Valor(registro, "emp_pat"), Valor(registro, "emp_cert"),
                                     Valor(registro, "emp_estado"), 0, sincrono);
  } else {
    TEmpresa empresa;
    empresa.Femp_pat = Valor(registro, "emp_pat");
    empresa.Femp_cert = Valor(registro, "emp_cert");
    empresa.Femp_estado = Valor(registro, "emp_estado");
    configuracao = ConfigurarNFe(TTipoTransmissao::tpNormal, empresa, false);
  }
  configuracao.contingencia = Valor(registro, "contingencia");
  return configuracao;
}

}  // namespace

void AcertarNotasPendentes(const std::string& exceto, int maximo) {
  try {
    const nfe::DiarioNfe diario(PastaDiarioNfe());
    int tentadas = 0;
    for (const auto& chave : diario.Pendentes()) {
      if (chave == exceto) continue;
      try {
        auto registro = diario.Ler(chave);
        if (!registro || registro->situacao != nfe::SituacaoNota::Enviada) continue;
        if (++tentadas > maximo) break;
        bool sincrono = true;
        nfe::ComponenteNfe(ConfiguracaoDoRegistro(*registro, sincrono)).Acertar(chave);
      } catch (const std::exception& erro) {
        TLog::SalvarLogTexto("NF-e " + chave + " sem situação confirmada: " + erro.what());
      }
    }
  } catch (const std::exception& erro) {
    TLog::SalvarLogTexto(std::string("Diário de NF-e: ") + erro.what());
  }
}

void TransmitirNotasRetidas() {
  try {
    const nfe::DiarioNfe diario(PastaDiarioNfe());
    int enviadas = 0;
    for (const auto& chave : diario.Pendentes()) {
      auto registro = diario.Ler(chave);
      if (!registro || registro->situacao != nfe::SituacaoNota::Retida) continue;
      if (++enviadas > kPorPassada) break;
      try {
        bool sincrono = true;
        nfe::ComponenteNfe componente(ConfiguracaoDoRegistro(*registro, sincrono));
        // The note as it was signed and handed over: its key, signature and
        // QR code stay the ones the customer holds.
        componente.CarregarNota(registro->xmlNota);
        const nfe::RetornoAutorizacao retorno = componente.Enviar(registro->lote, sincrono);
        auto depois = diario.Ler(chave);
        if (depois && depois->situacao == nfe::SituacaoNota::Rejeitada)
          TLog::SalvarLogTexto("NF-e " + chave + " emitida em contingência foi rejeitada pela SEFAZ: " +
                               std::to_string(retorno.cStat) + " - " + retorno.xMotivo);
        if (depois && depois->situacao == nfe::SituacaoNota::Retida) break;  // SEFAZ still out of service
      } catch (const std::exception& erro) {
        TLog::SalvarLogTexto("NF-e " + chave + " em contingência não transmitida: " + erro.what());
        break;  // SEFAZ out of reach: the next pass tries again
      }
    }
  } catch (const std::exception& erro) {
    TLog::SalvarLogTexto(std::string("Diário de NF-e: ") + erro.what());
  }
}

namespace {

class AcertoNotas {
 public:
  ~AcertoNotas() { Parar(); }
  void Iniciar() {
    std::lock_guard trava(guarda_);
    if (thread_.joinable()) return;
    parar_ = false;
    pedido_ = true;  // the first pass at once: what a crash left behind
    thread_ = std::thread([this] { Rodar(); });
  }
  void Parar() {
    {
      std::lock_guard trava(guarda_);
      parar_ = true;
    }
    sinal_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  void Avisar() {
    {
      std::lock_guard trava(guarda_);
      pedido_ = true;
    }
    sinal_.notify_all();
  }

 private:
  void Rodar() {
    std::unique_lock trava(guarda_);
    while (!parar_) {
      sinal_.wait_for(trava, kIntervaloAcerto, [this] { return parar_ || pedido_; });
      if (parar_) break;
      pedido_ = false;
      trava.unlock();
      AssentarDiario();
      AcertarNotasPendentes("", kPorPassada);
      TransmitirNotasRetidas();
      AssentarDiario();
      PodarDiario();
      trava.lock();
    }
    trava.unlock();
    AssentarDiario();  // what the last requests settled, before the service ends
  }

  // The outcomes requests wrote without waiting for the disk.
  static void AssentarDiario() {
    try {
      nfe::DiarioNfe(PastaDiarioNfe()).Assentar();
    } catch (const std::exception& erro) {
      TLog::SalvarLogTexto(std::string("Diário de NF-e: ") + erro.what());
    }
  }

  // Once a day at most.
  void PodarDiario() {
    const std::time_t agora = std::time(nullptr);
    if (agora - ultimaPoda_ < 24 * 3600) return;
    ultimaPoda_ = agora;
    try {
      const int removidos = nfe::DiarioNfe(PastaDiarioNfe()).Podar(agora - kRetencaoDiario);
      if (removidos > 0) TLog::SalvarLogTexto("Diário de NF-e: " + std::to_string(removidos) + " registros antigos removidos");
    } catch (const std::exception& erro) {
      TLog::SalvarLogTexto(std::string("Diário de NF-e: ") + erro.what());
    }
  }

  std::mutex guarda_;
  std::condition_variable sinal_;
  std::thread thread_;
  bool parar_ = false;
  bool pedido_ = false;
  std::time_t ultimaPoda_ = 0;
};

AcertoNotas& Acerto() {
  static AcertoNotas acerto;
  return acerto;
}

}  // namespace

void IniciarAcertoNotas() { Acerto().Iniciar(); }

void PararAcertoNotas() { Acerto().Parar(); }

void AvisarAcertoNotas() { Acerto().Avisar(); }

}  // namespace zandrino
