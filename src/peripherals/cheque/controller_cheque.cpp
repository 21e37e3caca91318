#include "peripherals/cheque/controller_cheque.h"

#include <mutex>
#include <thread>

#include "host/settings/settings.h"
#include "host/ultimo_contato/ultimo_contato.h"
#include "platform/base/erro.h"
#include "platform/base/texto.h"

namespace zandrino {
namespace {

constexpr int kTentativas = 11;
constexpr std::chrono::milliseconds kIntervalo{400};

const std::string kErro017 =
    "PertoCheck retorno erro: 017\n Ausência de caracteres magnéticos ou cheque na posição errada.";
const std::string kErro002 = "PertoCheck retorno erro: 002\n Tamanho de mensagem inválido.";
const std::string kVerifiqueBanco = "Verifique se a impressora está ligada/conectada e se foi informado o banco e tente novamente.";
const std::string kVerifique = "Verifique se a impressora está ligada/conectada e tente novamente.";

// The one printer of the till: one request at a time.
std::mutex guardaImpressora;

struct Configuracao {
  int modelo;
  std::string porta;
  int velocidade;
};

Configuracao LerConfiguracao() {
  const std::string ini = CaminhoIni();
  return {InteiroOu(LerIni("CHEQUE", "MODELO", ini, "-1"), -1), LerIni("CHEQUE", "PORTA", ini, ""),
          InteiroOu(LerIni("CHEQUE", "BAUDRATE", ini, "0"), 0)};
}

void Magnetica(const ComponenteCheque& c, TCheque& cheque) {
  LinhaMagnetica l = c.LinhaLida();
  cheque.Fbanco = l.banco;
  cheque.Setconta(l.conta);
  cheque.Fagencia = l.agencia;
  cheque.Fnumero = l.numero;
}

}  // namespace

TControllerCheque::TControllerCheque(FabricaComponenteCheque fabrica, Espera espera)
    : fabrica_(std::move(fabrica)),
      espera_(espera ? std::move(espera) : Espera([](std::chrono::milliseconds t) { std::this_thread::sleep_for(t); })) {}

void TControllerCheque::ImprimirCheque(const TCheque& cheque, std::string& result) {
  result.clear();
  const Configuracao cfg = LerConfiguracao();
  std::lock_guard vez(guardaImpressora);
  ComContato(
      "Cheque",
      [&] {
        auto componente = fabrica_(cfg.modelo, cfg.porta, cfg.velocidade);
        TCheque trabalho = cheque;
        const ImpressaoCheque impressao{cheque.Fbanco, cheque.Fvalor, cheque.Fdata, cheque.Fcidade};
        result = ParaTextoJson(trabalho);
        for (int n = 0;;) {
          try {
            componente->ImprimirCheque(impressao);
            if (cfg.modelo == kModeloPertoCheck) {
              Magnetica(*componente, trabalho);
              result = ParaTextoJson(trabalho);
            }
            return;
          } catch (const std::exception& erro) {
            const std::string m = erro.what();
            if (m == kErro017) throw EZandrino(m);
            if (m == kErro002) throw EZandrino(m + " " + kVerifiqueBanco);
            espera_(kIntervalo);
            if (++n >= kTentativas) throw EZandrino(m + ". " + kVerifiqueBanco);
          }
        }
      },
      "modelo " + std::to_string(cfg.modelo) + " em " + cfg.porta);
}

void TControllerCheque::LerCheque(std::string& result) {
  TCheque trabalho;
  result = ParaTextoJson(trabalho);
  const Configuracao cfg = LerConfiguracao();
  if (cfg.modelo != kModeloPertoCheck) throw EZandrino("Apenas impressora PertoCheck lê CMC7");
  std::lock_guard vez(guardaImpressora);
  ComContato(
      "Cheque",
      [&] {
        auto componente = fabrica_(cfg.modelo, cfg.porta, cfg.velocidade);
        for (int n = 0;;) {
          try {
            if (!componente->Ativo()) componente->Ativar();
            componente->TravarCheque();
            Magnetica(*componente, trabalho);
            result = ParaTextoJson(trabalho);
            componente->DestravarCheque();
            return;
          } catch (const std::exception& erro) {
            const std::string m = erro.what();
            espera_(kIntervalo);
            if (m == kErro017) throw EZandrino(m);
            if (++n >= kTentativas) throw EZandrino(m + " " + kVerifique);
          }
        }
      },
      "modelo " + std::to_string(cfg.modelo) + " em " + cfg.porta);
}

}  // namespace zandrino
