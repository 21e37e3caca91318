#include "app/controladores_processo.h"
#include "platform/base/texto.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "fiscal_printer/controller_cupom.h"
#include "fiscal_printer/reenvio_canceladas.h"
#include "host/sale/arquivos_venda.h"
#include "fiscal_printer/rotas_cupom.h"
#include "host/sale/caixa.h"
#include "host/sale/pagamentos_tef.h"
#include "host/core/requisicao.h"
#include "host/log/log.h"
#include "host/settings/settings.h"
#include "platform/printing/impressoras.h"
#include "platform/tef/componente_tef.h"
#include "tef/controller_tef.h"

namespace zandrino {
namespace {

constexpr auto kIntervaloReenvio = std::chrono::milliseconds(3000);

// The window's timer, as a thread: it runs a pass only while enabled, and is
// disabled during the pass so passes never pile up behind a slow back office.
class TemporizadorReenvio {
 public:
  // A process that ends through exit() (start checks) still stops the thread.
  ~TemporizadorReenvio() { Parar(); }
  void Iniciar() {
    std::lock_guard lock(guarda_);
    if (thread_.joinable()) return;
    parar_ = false;
    thread_ = std::thread([this] { Rodar(); });
  }
  void Parar() {
    {
      std::lock_guard lock(guarda_);
      parar_ = true;
    }
    sinal_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  void Habilitar() {
    std::lock_guard lock(guarda_);
    habilitado_ = true;
  }

 private:
  void Rodar() {
    std::unique_lock lock(guarda_);
    while (!parar_) {
      sinal_.wait_for(lock, kIntervaloReenvio, [this] { return parar_; });
      if (parar_ || !habilitado_) continue;
      habilitado_ = false;
      lock.unlock();
      ReenviaVendasCanceladas();
      lock.lock();
      habilitado_ = true;
    }
  }

  std::mutex guarda_;
  std::condition_variable sinal_;
  std::thread thread_;
  bool parar_ = false;
  bool habilitado_ = false;
};

std::function<std::shared_ptr<IAvisoTEF>()>& FonteAviso() {
  static std::function<std::shared_ptr<IAvisoTEF>()> fonte;
  return fonte;
}

TemporizadorReenvio& Temporizador() {
  static TemporizadorReenvio temporizador;
  return temporizador;
}

// The real TEF parts: the manager's exchange files and the CUPS queue.
AdaptadoresTEF AdaptadoresTEFReais() {
  AdaptadoresTEF adaptadores;
  adaptadores.criarComponente = [](const ConfiguracaoTEF& configuracao) -> std::unique_ptr<ITEF> {
    return std::make_unique<ComponenteTEFArquivos>(configuracao);
  };
  adaptadores.imprimirTexto = ImprimirTexto;
  adaptadores.impressoraPadrao = ImpressoraPadrao;
  return adaptadores;
}

}  // namespace

void DefinirFonteAvisoTEF(std::function<std::shared_ptr<IAvisoTEF>()> fonte) { FonteAviso() = std::move(fonte); }

void PrepararControladores() {
  // At the checkout: the TEF controller is replaced only once no request
  // holds it, so two components never share one exchange folder.
  Caixa::Processo().Executar([] {
    const std::string ini = CaminhoIni();
    auto cupom = TControllerCupom::Processo();
    if (!cupom) {
      cupom = std::make_shared<TControllerCupom>(TControllerCupom::EquipamentoDasConfiguracoes());
      TControllerCupom::DefinirProcesso(cupom);
    }

    TControllerTEF::DefinirProcesso(nullptr);
    DefinirAdaptadoresTEF(AdaptadoresTEFReais());
    // A coupon's card payments go to the TEF controller of the moment.
    DefinirPagamentosTEFDoProcesso([]() -> std::shared_ptr<IPagamentosTEF> { return TControllerTEF::Processo(); });
    const std::string gerenciador = LerIni("TEF", "TEF", ini, "");
    if (!gerenciador.empty() && gerenciador != "Nenhum") {
      int espera = InteiroOu(LerIni("TEF", "Timeout", ini, "0"), 0);
      if (espera > 0) std::this_thread::sleep_for(std::chrono::milliseconds(espera));
      // The TEF controller keeps the coupon controller alive while it prints on it.
      std::shared_ptr<IImpressoraFiscalTEF> impressora;
      if (LerIni("ECF", "Modelo", ini, "") != "Nenhum")
        impressora = std::shared_ptr<IImpressoraFiscalTEF>(cupom, &cupom->ImpressoraTEF());
      try {
        DependenciasTEF dependencias;
        if (FonteAviso()) dependencias.aviso = FonteAviso()();
        dependencias.vendaConcluida = TControllerCupom::VendaConcluida;
        TControllerTEF::DefinirProcesso(
            std::make_shared<TControllerTEF>(Maiusculas(gerenciador), impressora, std::move(dependencias)));
      } catch (const std::exception& erro) {
        // Listening goes on without card payments; the TEF routes say so.
        TLog::SalvarLog(erro);
      }
    }
    // After the cards of an interrupted sale were settled, before any new sale.
    RecuperarVendasInterrompidas();
  });
}

bool LiberarControladores() {
  // A request still holding the checkout (a card exchange, a message box)
  // is not waited for beyond this: its sale is settled at the next start.
  return Caixa::Processo().ExecutarEm(std::chrono::seconds(2), [] {
    if (auto cupom = TControllerCupom::Processo()) {
      try {
        cupom->Desativar();
      } catch (const std::exception& erro) {
        TLog::SalvarLog(erro);
      }
    }
    TControllerTEF::DefinirProcesso(nullptr);
    TControllerCupom::DefinirProcesso(nullptr);
  });
}

void IniciarReenvioCanceladas() {
  DefinirHabilitarReenvio([] { Temporizador().Habilitar(); });
  Temporizador().Iniciar();
}

void PararReenvioCanceladas() { Temporizador().Parar(); }

}  // namespace zandrino
