#include "peripherals/cheque/componente_cheque.h"

#include <array>
#include <mutex>

#include <unistd.h>

#include <cstdlib>

#include "peripherals/cheque/layout_cheque.h"
#include "platform/base/arquivo_atomico.h"
#include "platform/base/erro.h"
#include "platform/printing/impressoras.h"

namespace zandrino {
namespace {

constexpr std::array<const char*, kQuantidadeModelosCheque> kNomes = {
    "chqNenhuma", "chqImpressoraECF", "chqImpressoraComum", "chqBematech", "chqChronos", "chqSchalter",
    "chqPerto",   "chqSotomaq",       "chqUrano",           "chqElgin",    "chqMenno"};

// chqImpressoraComum: the fields laid out as text, printed through CUPS on
// the printer named by the port setting (the default printer when empty).
class ChequeImpressoraComum : public ComponenteCheque {
 public:
  explicit ChequeImpressoraComum(std::string impressora) : impressora_(std::move(impressora)) {}
  bool Ativo() const override { return ativo_; }
  void Ativar() override { ativo_ = true; }
  void ImprimirCheque(const ImpressaoCheque& cheque) override {
    const std::string texto = TextoChequeComum(cheque);
    char modelo[] = "/tmp/zandrino-cheque-XXXXXX";
    int fd = ::mkstemp(modelo);
    if (fd < 0) throw EZandrino("Não foi possível criar o arquivo do cheque");
    ::close(fd);
    try {
      GravarArquivoAtomico(modelo, texto);
      ImprimirArquivo(impressora_, modelo, "Cheque");
    } catch (...) {
      ::unlink(modelo);
      throw;
    }
    ::unlink(modelo);
  }
  void TravarCheque() override { throw EZandrino("Apenas impressora PertoCheck lê CMC7"); }
  void DestravarCheque() override {}
  LinhaMagnetica LinhaLida() const override { return {}; }

 private:
  std::string impressora_;
  bool ativo_ = false;
};

// chqImpressoraECF: the fiscal printer's slip station.
class ChequeImpressoraECF : public ComponenteCheque {
 public:
  explicit ChequeImpressoraECF(std::function<void(const ImpressaoCheque&)> imprimir) : imprimir_(std::move(imprimir)) {}
  bool Ativo() const override { return true; }
  void Ativar() override {}
  void ImprimirCheque(const ImpressaoCheque& cheque) override { imprimir_(cheque); }
  void TravarCheque() override { throw EZandrino("Apenas impressora PertoCheck lê CMC7"); }
  void DestravarCheque() override {}
  LinhaMagnetica LinhaLida() const override { return {}; }

 private:
  std::function<void(const ImpressaoCheque&)> imprimir_;
};

std::mutex guardaECF;
std::function<void(const ImpressaoCheque&)>& ImpressoraECF() {
  static std::function<void(const ImpressaoCheque&)> imprimir;
  return imprimir;
}

}  // namespace

void DefinirImpressoraChequeECF(std::function<void(const ImpressaoCheque&)> imprimir) {
  std::lock_guard lock(guardaECF);
  ImpressoraECF() = std::move(imprimir);
}

std::string NomeModeloCheque(int indice) {
  if (indice < 0 || indice >= kQuantidadeModelosCheque) return "";
  return kNomes[static_cast<size_t>(indice)];
}

std::unique_ptr<ComponenteCheque> CriarComponenteCheque(int modelo, const std::string& porta, int velocidade) {
  const std::string nome = NomeModeloCheque(modelo);
  if (nome.empty()) throw EZandrino("Modelo de impressora de cheque desconhecido: " + std::to_string(modelo));
  if (modelo == 0) throw EZandrino("Nenhum modelo de impressora de cheque configurado (chqNenhuma)");
  if (modelo == 2) return std::make_unique<ChequeImpressoraComum>(porta);
  if (modelo == 1) {
    std::lock_guard lock(guardaECF);
    if (!ImpressoraECF()) throw EZandrino("A impressora fiscal não está disponível para imprimir cheques");
    return std::make_unique<ChequeImpressoraECF>(ImpressoraECF());
  }
  // No maker's protocol is published for the serial models.
  throw EZandrino("O modelo de impressora de cheque " + nome + " não tem driver neste sistema");
}

}  // namespace zandrino
