#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/operator/operador.h"
#include "platform/tef/componente_tef.h"
#include "tef/aviso_tef.h"
#include "tef/controller_pos_printer.h"
#include "host/sale/impressora_fiscal_tef.h"
#include "host/sale/pagamentos_tef.h"
#include "host/sale/resposta_tef.h"

namespace zandrino {

// What the controller reaches outside itself; tests and the window replace
// parts of it. Empty members take the process's real ones.
struct DependenciasTEF {
  IOperador* operador = nullptr;       // message boxes (Operador())
  std::shared_ptr<IAvisoTEF> aviso;    // message windows (none: AvisoTEFSemJanela)
  // Raw print job on a CUPS printer (ImprimirTexto).
  std::function<int(const std::string& impressora, const std::string& texto,
                    const std::string& titulo)>
      imprimirTexto;
  std::function<std::string()> impressoraPadrao;  // (ImpressoraPadrao)
  std::function<void(int ms)> esperar;            // pauses (sleep)
  std::unique_ptr<ITEF> componente;  // (the file-exchange component from the settings)
  std::unique_ptr<IImpressoraPos> impressoraPos;
  // Whether a sale left unsettled by an interrupted run did finish (its
  // cards are then confirmed at start); none: they are undone.
  std::function<bool(const std::string& venda)> vendaConcluida;
};

// The concrete parts of the process, chosen by app at start (the manager's
// file-exchange component, the CUPS queue); tests register their own. A
// member of DependenciasTEF given to one controller wins over these.
struct AdaptadoresTEF {
  std::function<std::unique_ptr<ITEF>(const ConfiguracaoTEF&)> criarComponente;
  std::function<int(const std::string& impressora, const std::string& texto,
                    const std::string& titulo)>
      imprimirTexto;
  std::function<std::string()> impressoraPadrao;
};
void DefinirAdaptadoresTEF(AdaptadoresTEF adaptadores);

// The manager's exchange folders of the settings (TEF/TefReq, TEF/TefResp),
// as this system names them, with a trailing "/".
std::string PastaRequisicaoTEF();
std::string PastaRespostaTEF();

// Card payments through the shop's TEF manager (TEF Dial or PayGo): card sales
// inside a coupon or without fiscal printer, the card receipts, confirmations,
// cancellations, the manager's administrative menu and reprints. Used by one
// request at a time: every operation holds the controller's lock.
class TControllerTEF : public IPagamentosTEF {
 public:
  // `pGerenciadorTEF` is the manager's name in upper case ("TEFDIAL",
  // "PAYGO"); `pCupomAcbr` the fiscal printer, or none; the controller
  // keeps it (and whoever owns it) alive.
  TControllerTEF(const std::string& pGerenciadorTEF, std::shared_ptr<IImpressoraFiscalTEF> pCupomAcbr,
                 DependenciasTEF dependencias = {});
  ~TControllerTEF() override;
  TControllerTEF(const TControllerTEF&) = delete;
  TControllerTEF& operator=(const TControllerTEF&) = delete;

  // "Nenhum" CR LF "TefDial" CR LF "PayGo": the managers offered to the window.
  static std::string RetornaListaTEF();

  // One card sale of the sale keyed `venda`: the approved card, or none when
  // it was declined. Raises the manager's message when the operator chose
  // to stop the sale.
  std::optional<TRespostaTEF> SolicitaVendaTEF(const std::string& pNumeroCupom, const std::string& CodMoedaECF,
                                               Dinheiro pValor, int pNumParcela, TTipoCartao pTipoCartao,
                                               int QtdeCartao, const std::string& venda) override;
  // Confirms the pending cards of that sale only; true.
  bool EnviarCNF(const std::string& pNumeroCupom, const std::string& venda) override;
  // Undoes the pending cards of that sale only.
  void CancelaTransacaoTEF(const std::string& venda) override;
  void CancelaPendenteTEF(const std::string& pNumeroCupom, bool bMsgTranNaoEfetuada);
  // Prints a card receipt on the fiscal printer when one is given, else on
  // the receipt printer of the settings; true when every copy printed.
  bool ImprimirComprovante(const std::string& pNumeroCupom, const std::string& pCodMoedaPagto,
                           const std::string& pComprovante, Dinheiro pValor,
                           IImpressoraFiscalTEF* pCupomAcbr, bool pCancelar = false,
                           bool pReimpressao = false, bool pADM = false,
                           const std::string& venda = {}) override;
  // Cancels an approved card transaction; the text for the operator.
  std::string EnviarCNC(const std::string& pRede, const std::string& pNsu,
                        const std::string& pFinalizado, const std::string& pNumeroCupom,
                        Dinheiro pValorTotal, bool bMsgTranNaoEfetuada);
  // Undoes a transaction that was not confirmed; the text for the operator.
  std::string EnviarNCN(const std::string& pRede, const std::string& pNsu,
                        const std::string& pFinalizado, const std::string& pNumeroCupom,
                        Dinheiro pValorTotal, bool bMsgTranNaoEfetuada);
  // The manager's administrative menu (with the PayGo receipt).
  void SolicitaAdm();
  // The administrative menu on the process's controller, without the receipt step.
  static void ADMTEF();
  // Reprints a receipt text whose line breaks arrive as the two characters "\n".
  bool PreparaReimpressaoTEF(const std::string& pComprovante);
  // Asks the manager whether it is active; always true.
  bool GPAtivo(bool AtivaTela = true, bool bRepetir = false);

  // The process's controller (created by the listen button), or none.
  static std::shared_ptr<TControllerTEF> Processo();
  static void DefinirProcesso(std::shared_ptr<TControllerTEF> controlador);

  std::optional<GerenciadorTEF> Gerenciador() const { return FGerenciadorTEF; }
  std::string UltimaMensagem() const override;

 private:
  ITEF& Componente();
  IOperador& Operador_();
  void InstalarEventos();
  bool AoExibirMensagem(MensagemTEF tipo, const std::string& texto);
  void AoComandarECF(ComandoECFTEF comando);
  void AoImprimirVia(TipoRelatorioTEF tipo, const std::vector<std::string>& linhas,
                     const RespostaGerenciador& resposta);
  void MostrarAviso(const std::string& texto);
  // Opens the gerencial report of a receipt the component prints itself,
  // connecting a fiscal printer that nobody connected yet.
  void AbrirRelatorioFiscal(IImpressoraFiscalTEF& ecf);
  // One line on the fiscal printer, retried with the operator; false when
  // the operator gave up (pending transactions are cancelled by then).
  bool ImprimirLinhaFiscal(IImpressoraFiscalTEF& ecf, const std::string& linha);
  void DesistirDaImpressao();
  // Prints a text on the receipt printer; cuts start new jobs.
  void ImprimirTextoWindows(const std::string& texto, bool pADM, bool usarRespostaAtual);
  void ImprimirReciboArquivo(const std::string& arquivo, bool pCancelar, bool pReimpressao,
                             bool pADM);
  std::string TextoFinal(const std::string& pRede, const std::string& pNsu, Dinheiro pValorTotal);

  mutable std::recursive_mutex guarda_;
  DependenciasTEF dep_;
  int FSleep = 500;
  int FQtdeVias = 2;
  std::string FResposta;
  std::string FRequisicao;
  std::string FTipoOperacao;
  bool FCortaPapel = false;
  std::string FImpressora;
  std::string FViaTef;
  std::string FCodMoeda;
  std::string FNumeroCupom;
  Dinheiro FValorVenda;
  // The sale whose receipt is printing: giving up undoes its cards only.
  std::string FVenda;
  std::unique_ptr<ITEF> FACBrTEF;
  std::unique_ptr<TControllerPosPrinter> FPosPrinter;
  std::shared_ptr<IImpressoraFiscalTEF> FImpressoraFiscal;
  IImpressoraFiscalTEF* FCupomAcbr = nullptr;  // FImpressoraFiscal, as the receipt code reads it
  std::optional<GerenciadorTEF> FGerenciadorTEF;
  std::string FUltimaMensagem;
  bool FTEFAvisoCriado = false;
};

}  // namespace zandrino
