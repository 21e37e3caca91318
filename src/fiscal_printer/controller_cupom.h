#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fiscal_printer/cupom_acbr.h"
#include "fiscal_printer/cupom_class.h"
#include "fiscal_printer/impressora_fiscal_ecf.h"
#include "host/sale/pagamentos_tef.h"

namespace zandrino {

// The shop's one coupon controller: prints a fiscal coupon in two steps
// (ImprimeCupomFiscal opens it and sells the items, FinalizaCupomFiscal pays,
// runs the card payments, closes and prints the card receipts) and forwards
// every other fiscal-printer operation to the device wrapper.
//
// One sale at a time: the routes run every operation through the checkout
// owner (host/sale/caixa.h), so a sale holds the printer and the TEF manager
// from its first item to its last card confirmation. The answer record of
// the first step belongs to one sale (company and sale number): only that
// sale can finish it.
//
// The pending file of a sale is a journal (host/integration/diario_json.h):
// the record, then one line per item printed and per card approved, and the
// marks "fechado" (coupon closed), "confirmando" (cards about to be
// confirmed: the sale is done) and "cancelando" (the sale is being undone).
// RecuperarVendas reads them at start to tell what a killed run really did.
class TControllerCupom {
 public:
  using FonteTEF = FontePagamentosTEF;

  // `tef` gives the card controller in use (default: the process's one).
  explicit TControllerCupom(std::unique_ptr<TEquipamento> pEquipamento, FonteTEF tef = {});
  ~TControllerCupom();
  TControllerCupom(const TControllerCupom&) = delete;
  TControllerCupom& operator=(const TControllerCupom&) = delete;

  // The device description from the ECF section of the settings.
  static std::unique_ptr<TEquipamento> EquipamentoDasConfiguracoes();

  // The process's controller (created at the first listen press), or none.
  static std::shared_ptr<TControllerCupom> Processo();
  static void DefinirProcesso(std::shared_ptr<TControllerCupom> controlador);

  // The key of a sale for its cards and its answer: company and sale number.
  static std::string ChaveVenda(const std::string& pEmpresa, int32_t codVenda);

  // First step; the TCupomRetorno JSON. Never raises. `usuario` is kept in
  // the pending file for the report made after a restart.
  std::string ImprimeCupomFiscal(const TCupom& Cupom, const std::string& pEmpresa, const std::string& usuario = {});
  // Whether the first step of that sale is done and waiting for the second.
  bool PrimeiraEtapaDe(int32_t codVenda, const std::string& pEmpresa) const;
  // Second step; the TCupomRetorno JSON, and the record is dropped. Never
  // raises. A sale without its own first step is refused without touching
  // the printer (kSemPrimeiraEtapa).
  std::string FinalizaCupomFiscal(TCupom& Cupom, const std::string& pEmpresa);
  // The page gave up the sale after its first step: its coupon is cancelled.
  void AbandonaCupomFiscal(int32_t codVenda, const std::string& pEmpresa);

  // A sale left pending by an interrupted run, as the printer and the card
  // decisions say it ended.
  struct VendaRecuperada {
    TCupomRetorno retorno;
    std::string usuario;
    bool concluida = false;  // a sale (reported as such); else a cancellation
  };
  // Reconciles every pending file with the printer (its COO, whether the
  // coupon is still open) and the marks of the journal: a finished sale is
  // answered as a sale and its pending file stays for the caller to replace
  // with the sale file; anything else has its open coupon cancelled and
  // becomes a cancelled sale. Run before any other sale, after the TEF
  // controller settled the cards (see VendaConcluida).
  std::vector<VendaRecuperada> RecuperarVendas();
  // For the TEF component at start: whether the sale of that card key had
  // reached its confirmation before the run was interrupted.
  static bool VendaConcluida(const std::string& chave);

  std::string LeituraX();
  // The Z record's JSON; raises on a device error.
  std::string ReducaoZ(const std::string& pEmpresa, const TDataHora& DataHora);

  // Forwarded to the wrapper operation of the same name.
  std::string ConectaECF();
  std::string Desativar();
  std::string CancelaCupom();
  std::string Estado();
  std::string Numcupom();
  std::string Sangria(Dinheiro Valor, const std::string& Obs);
  std::string Suprimento(Dinheiro Valor, const std::string& Obs);
  std::string FechaRelatorio();
  std::string RelatorioGerencial(const std::vector<std::string>& Relatorio, int Vias);
  std::string LinhaRelatorioGerencial(const std::string& Linha);
  std::string AbreRelatorioGerencial(int Indice);
  std::string ProgramaRelatorioGerencial(const std::string& Titulo);
  bool VerificaCupomAberto();
  std::string LeituraMemoriaFiscal(int inicial, int final, bool simplificada);
  std::string LeituraMemoriaFiscalData(const TDataHora& inicial, const TDataHora& final, bool simplificada);
  std::string LeituraMemoriaFiscalSerial(int inicial, int final, bool simplificada);
  std::string LeituraMemoriaFiscalSerialData(const TDataHora& inicial, const TDataHora& final, bool simplificada);
  std::string ArquivoMFDData(const TDataHora& inicial, const TDataHora& final, bool ato1704);
  std::string ArquivoMFDCOO(int inicial, int final, bool ato1704);
  std::string ArquivoMFD_DLL2(const std::string& Arquivo);
  std::string ArquivoMF_DLL(const std::string& Arquivo);
  std::string EspelhoMFDDLLData(const TDataHora& inicial, const TDataHora& final);
  std::string EspelhoMFDDLLCOO(int inicial, int final);

  // Non-fiscal receipt of a gift card sale; raises with the failure's message.
  void RelatorioNaoFiscal(const TNaoFiscal& pNaoFiscal);
  // Non-fiscal receipt of a received instalment; raises with the failure's message.
  void RelatorioNaoFiscalRec(const TDadosBaixa& pDadosBaixa);

  TCupomACBR& CupomAcbr() { return *CupomAcbr_; }
  // The printer as the TEF controller prints card receipts on it.
  IImpressoraFiscalTEF& ImpressoraTEF() { return impressoraTEF_; }

 private:
  std::shared_ptr<IPagamentosTEF> TEF();
  void FinalizarNoRegistro(TCupom& Cupom, const std::string& chave);
  // Notes a step of the current sale in its pending file; a failure is logged
  // (the sale goes on: the printer is the proof of what was printed).
  void Anotar(const nlohmann::ordered_json& mudanca);
  bool CupomFechadoNaImpressora(const std::string& coo);
  // Notes for the status page how the printer last answered: `falha` null
  // when it did, with the coupon state in `detalhe` when known.
  void AnotarContatoECF(const char* falha, const std::string& detalhe = {}) const;
  template <class Operacao>
  auto Repassar(Operacao&& operacao) {
    std::lock_guard lock(venda_);
    try {
      auto resultado = operacao(*CupomAcbr_);
      AnotarContatoECF(nullptr);
      return resultado;
    } catch (const std::exception& erro) {
      AnotarContatoECF(erro.what());
      throw;
    }
  }

  mutable std::recursive_mutex venda_;
  std::unique_ptr<TCupomACBR> CupomAcbr_;
  ImpressoraFiscalECF impressoraTEF_;
  FonteTEF tef_;
  std::unique_ptr<TCupomRetorno> FRetornoCupom;
  std::string FArquivoPendente;  // the journal of FRetornoCupom's sale
};

// The refusal of a finishing step that has no first step of its own.
inline constexpr const char* kSemPrimeiraEtapa =
    "Cupom não finalizado: esta venda não tem cupom aberto neste caixa. Envie a venda completa novamente.";

}  // namespace zandrino
