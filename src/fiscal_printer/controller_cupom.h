#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "fiscal_printer/cupom_acbr.h"
#include "fiscal_printer/cupom_class.h"
#include "fiscal_printer/impressora_fiscal_ecf.h"

namespace zandrino {

class TControllerTEF;

// The shop's one coupon controller: prints a fiscal coupon in two steps
// (ImprimeCupomFiscal opens it and sells the items, FinalizaCupomFiscal pays,
// runs the card payments, closes and prints the card receipts) and forwards
// every other fiscal-printer operation to the device wrapper.
//
// One sale at a time: the answer record lives between the two steps, so a
// sale route holds TravarVenda() across both and a second sale waits for it.
// Every other operation takes the same lock, so a reading or a report never
// lands in the middle of someone's coupon.
class TControllerCupom {
 public:
  using FonteTEF = std::function<std::shared_ptr<TControllerTEF>()>;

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

  // Holds the printer for one whole sale (both steps and their files).
  std::unique_lock<std::recursive_mutex> TravarVenda();

  // First step; the TCupomRetorno JSON. Never raises.
  std::string ImprimeCupomFiscal(const TCupom& Cupom, const std::string& pEmpresa);
  // Second step; the TCupomRetorno JSON, and the record is dropped. Never raises.
  std::string FinalizaCupomFiscal(TCupom& Cupom, const std::string& pEmpresa);

  std::string LeituraX();
  // The Z record's JSON; raises on a device error.
  std::string ReducaoZ(const std::string& pEmpresa, const TDataHora& DataHora);

  // Forwarded to the wrapper operation of the same name.
  std::string ConectaECF();
  std::string Desativar();
  std::string CancelaCupom();
  std::string Estado();
  std::string Numcupom();
  std::string Sangria(double Valor, const std::string& Obs);
  std::string Suprimento(double Valor, const std::string& Obs);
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
  std::shared_ptr<TControllerTEF> TEF();
  void FinalizarNoRegistro(TCupom& Cupom);

  std::recursive_mutex venda_;
  std::unique_ptr<TCupomACBR> CupomAcbr_;
  ImpressoraFiscalECF impressoraTEF_;
  FonteTEF tef_;
  std::unique_ptr<TCupomRetorno> FRetornoCupom;
};

// The no-manager answer of the card routes.
inline constexpr const char* kGerenciadorTEFInativo =
    "Não foi possível realizar a operação. O Gerenciador da TEF não está ativo ou configurado.";

}  // namespace zandrino
