#pragma once
#include <memory>
#include <optional>
#include <string>

#include "cfe/config_cfe.h"
#include "cfe/modelo_cfe.h"
#include "platform/base/numeros.h"
#include "platform/sat/componente_sat.h"
#include "platform/sat/integrador_mfe.h"

namespace zandrino {

// Issues and cancels CF-e through the SAT device, reads its status and logs,
// and reports every CF-e to the back office. One controller per request,
// around the request's TCFE (which it does not own).
class TControllerCFE {
 public:
  // `aParametro` "2" or "4": the device is an MFE.
  TControllerCFE(const std::string& aParametro, TCFE& aCFE);
  ~TControllerCFE();

  // Issues the request's CF-e; the TGerarCFE JSON. A second issue of the
  // same record (Id) is refused with "CFE já Emitido!" while the first runs
  // and after it succeeded. A record whose sale was cut short (no answer, a
  // crash) is settled from the device: answered with the CF-e it issued, or
  // issued now when it did not. A CF-e issued and saved whose report to the
  // back office never went through (refused, or a crash before it) is
  // reported again and answered, once.
  std::string Gerar(const std::string& aEmpresa, const std::string& aUsuario, const std::string& aParametro);
  // Cancels the last sale, whose key is `aChave`: the TGerarCFE JSON
  // (integration mode) or the cancellation's key (reporting mode). The key
  // must be the one issued for the request's record (its marker).
  std::string Cancelar(const std::string& aEmpresa, const std::string& aUsuario, const std::string& aChave);
  // Deletes the back office's record of the request's CF-e, then frees the
  // record's number here (its marker).
  void Excluir(const std::string& aEmpresa, const std::string& aUsuario);
  // Raises "SAT não está respondendo, favor aguardar um pouco" unless the device answers 8000.
  void ConsultarSAT();
  // Appends the device's operational status to status.log; {"caminho": path}.
  std::string ConsultaStatusMFE();
  // Extracts the device's logs into SAT.LOG in the program's folder.
  void GerarLog();

  // MFE card payments through the payment validator (integrador, VFP-e).
  // Sends each payment of `pPagamento` (when its IdPagamento is 0) and keeps
  // the validator's payment ids in IdPagamentoRetorno.
  TPagamentoMFE& GeraPagamentoMFE(TPagamentoMFE& pPagamento);
  // Checks each payment's value as paid on the POS against its condition.
  TPagamentoMFE& ConfirmaPagamento(TPagamentoMFE& pPagamento);
  RespostaIntegrador EnviarPagamentoMFE(int pCodVen, const std::string& pNrSeriePos, Dinheiro pBaseICMS,
                                        Dinheiro pValor, bool pMultPagamentos);
  RespostaIntegrador VerificarStatusMFE(int Id_Pagamento);

  const TConfigCFE& ConfigCFE() const { return FConfigCFE; }
  const std::string& ArqIni() const { return FArqIni; }

 private:
  ComponenteSAT& Componente();
  // A record whose marker was already there and that no request of this
  // process holds: issued ("CFE já Emitido!"), never sent (no session: free
  // again), or sent in a session whose end nobody saw, which the device is
  // asked about: its answer when it issued the CF-e, empty when it did not
  // (the sale is then sent now), and an error while it cannot tell.
  std::optional<RespostaSAT> RetomarVendaPendente(const std::string& marcador);
  // Reports an issued CF-e (the marker's record) to the back office, or to
  // the integration folder, and notes that it was reported; its JSON.
  std::string Reportar(TGerarCFE gerar, const std::string& pastaVenda);
  // The marker's record when it holds an issued CF-e not yet reported.
  std::optional<TGerarCFE> EmitidoSemReporte(const std::string& marcador) const;
  IntegradorMFE Integrador() const;
  std::string EnviarAoBackOffice(const std::string& corpo, const std::vector<std::string>& nomes,
                                 const std::vector<std::string>& valores, int metodo, bool examinar);

  std::string FEmpresa;
  TConfigCFE FConfigCFE;
  std::string FArqIni;
  TCFE& FCFE;
  bool FUsaQuelmar = false;
  bool FMFE = false;
  std::unique_ptr<ComponenteSAT> FAcbr;
};

// The device message of a failed answer: return code, status and error code
// with the texts of the SAT tables, one per line (CR LF).
std::string MensagemDispositivo(const RespostaSAT& resposta);

}  // namespace zandrino
