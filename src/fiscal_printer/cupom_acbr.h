#pragma once
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "fiscal_printer/cupom_class.h"
#include "fiscal_printer/informacao_ecf.h"
#include "fiscal_printer/resultado_impressora.h"
#include "host/json/data_hora.h"
#include "platform/ecf/componente_ecf.h"

namespace zandrino {

// The shop's one fiscal printer. The only code that talks to the ECF
// component: connects with the window's settings, keeps the device's
// identification and the map from rate keys to totaliser codes, and offers one
// operation per ECF command. Status-family operations answer the JSON of a
// TResultImpressora and never raise; the coupon-cycle operations raise so the
// coupon controller can abort the coupon.
//
// The device does one thing at a time: every operation holds the wrapper's
// lock for its whole run, so requests on several threads are serialised here
// and callers never lock.
class TCupomACBR {
 public:
  explicit TCupomACBR(std::unique_ptr<TEquipamento> equipamento);
  ~TCupomACBR();
  TCupomACBR(const TCupomACBR&) = delete;
  TCupomACBR& operator=(const TCupomACBR&) = delete;

  // PAF identification written in the Z record and the PAF reports.
  static constexpr const char* kCNPJDesenvolvedora = "11222333000181";
  static constexpr const char* kNomeComercialPAF = "Quelmar Ventoro";
  static constexpr const char* kMD5ListaArquivos = "3f2a9c0e7b1d4e6a8c5b2d9f0e1a7c34";

  // --- state ---
  bool Ativo() const;
  const TEquipamento& Equipamento() const { return *equipamento_; }
  // Identification read at the last connection (empty before one).
  TInformacaoECF InformacaoECF() const;
  // The component, for the few callers that drive it directly (TEF receipts).
  ComponenteECF& AcbrECF() { return ecf_; }
  // Runs `acao` holding the device, for a sequence that must not interleave
  // with other requests (a TEF receipt between a coupon's steps).
  template <class F>
  auto ComDispositivo(F&& acao) {
    std::lock_guard lock(guarda_);
    return acao(*this);
  }

  // --- connection ---
  // Connects once; later calls answer the serial number without touching the device.
  std::string ConectaECF();
  std::string Desativar();
  std::string HabilitarMsgPoucoPapel();
  std::string DesabilitarMsgPoucoPapel();

  // --- the coupon cycle (raises) ---
  // Opens the coupon and answers its COO.
  std::string AbreCupom(const std::string& cpfCnpj, const std::string& nome, const std::string& endereco);
  // `descontoAcrescimo` in hundredths: cents when the type is "$",
  // hundredths of a percent when it is "%".
  std::string VendeItem(const std::string& codigo, const std::string& descricao, const std::string& aliquotaICMS,
                        Quantidade qtd, PrecoUnitario valorUnitario, int64_t descontoAcrescimo,
                        const std::string& unidade, const std::string& tipoDescontoAcrescimo);
  bool SubtotalizaCupom(Dinheiro descontoAcrescimo, const std::string& mensagemRodape);
  std::string EfetuaPagamento(const std::string& codFormaPagto, Dinheiro valor, const std::string& observacao,
                              bool imprimeVinculado);
  bool FechaCupom(const std::string& observacao);
  Dinheiro SubTotal();
  Dinheiro TotalPago();
  // Prefix search by description (trailing blanks removed, case ignored).
  std::optional<FormaPagamentoECF> BuscaFormaPagamentoDescricao(const std::string& descricao);
  std::string CancelaCupom();
  // Cancels a coupon or receipt left open, then turns every pending sale file
  // into a cancelled-sale file. True when something was cancelled.
  bool VerificaCupomAberto();
  std::string PulaLinhas(int numLinhas);
  // The device's clock and a counter as values, for callers inside their own
  // error guard (the coupon controller); they raise on a device error.
  TDataHora LerDataHora();
  std::string LerContador(const std::string& nome);  // "COO", "CCF", ...

  // --- state and counters ---
  std::string Estado();
  std::string Numcupom();
  std::string NumLoja();
  std::string NumCRO();
  std::string NumCRZ();
  std::string NumECF();
  std::string NumSerie();
  std::string NumCOOInicial();
  std::string NumCCF();
  std::string NumGNF();
  std::string NumGRG();
  std::string NumCDC();
  std::string DataHora();
  std::string VendaBruta();
  std::string GrandeTotal();
  std::string TotalCancelamentos();
  std::string TotalDescontos();
  std::string TotalAcrescimos();
  std::string TotalSubstituicaoTributaria();
  std::string TotalNaoTributado();
  std::string TotalIsencao();
  std::string PoucoPapel();
  std::string HorarioVerao();
  std::string Arredonda();
  std::string MFD();
  std::string Termica();
  std::string GavetaAberta();
  std::string ChequePronto();
  std::string AguardandoResposta();

  // --- commands ---
  std::string AbreGaveta();
  std::string CortaPapel(bool corteParcial);
  std::string MudaHorarioVerao();
  std::string MudaArredondamento(bool arredondar);
  std::string PreparaTEF();
  std::string CorrigeEstadoErro(bool reducaoZ);
  std::string CancelaItemVendido(int numItem);
  std::string ImprimeCheque(const std::string& banco, Dinheiro valor, const std::string& favorecido,
                            const std::string& cidade, const TDataHora& data, const std::string& observacao);
  std::string CancelaImpressaoCheque();
  std::string IdentificaConsumidor(const std::string& cpfCnpj, const std::string& nome,
                                   const std::string& endereco);

  // --- gerencial reports and linked receipts ---
  std::string AbreRelatorioGerencial(int indice);
  // Errors escape (no guard) so a caller can retry the line; status 9 when
  // not connected, status 0 with valor true once the line is printed.
  std::string LinhaRelatorioGerencial(const std::string& linha);
  std::string FechaRelatorio();
  std::string RelatorioGerencial(const std::vector<std::string>& relatorio, int vias);
  // Finds the report by title, programming it when the ECF lacks it.
  std::string ProgramaRelatorioGerencial(const std::string& titulo);
  std::string AbreCupomVinculado(const std::string& coo, const std::string& codFormaPagto, Dinheiro valor);
  std::string LinhaCupomVinculado(const std::string& linha);
  std::string CupomVinculado(const std::string& coo, const std::string& codFormaPagto, Dinheiro valor,
                             const std::vector<std::string>& relatorio, int vias);

  // --- non-fiscal receipts ---
  std::string AbreNaoFiscal(const std::string& cpfCnpj);
  std::string SubtotalizaNaoFiscal();
  std::string EfetuaPagamentoNaoFiscal(const std::string& codFormaPagto, Dinheiro valor,
                                       const std::string& observacao, bool imprimeVinculado);
  std::string FechaNaoFiscal(const std::string& observacao);
  std::string CancelaNaoFiscal();
  // Cancels a non-fiscal receipt left open by a failed one, so cash in and
  // out are not blocked. True when one was cancelled; never raises.
  bool CancelaNaoFiscalAberto();
  // Raises: log and re-raise.
  void RegistraItemNaoFiscal(const std::string& codCNF, Dinheiro valor, const std::string& obs);
  // Raises when not connected or not found; answers the index.
  std::string AchaCNFDescricao(const std::string& descricao);
  std::string Sangria(Dinheiro valor, const std::string& obs);
  std::string Suprimento(Dinheiro valor, const std::string& obs);
  std::string TestaPodeAbrirCupom();

  // --- tables ---
  std::string Aliquotas();
  std::string LerTotaisAliquota();
  // Rates in hundredths of a percent (1800 is 18,00 %).
  std::string ProgramaAliquota(int64_t aliquotaCentesimos, char tipo);
  std::string AchaIcmsAliquota(int64_t aliquotaCentesimos, char tipo);
  std::string FormasPagamento();
  std::string LerTotaisFormaPagamento();
  std::string ProgramaFormaPagamento(const std::string& descricao, bool vinc);
  std::string ComprovantesNaoFiscais();
  std::string LerTotaisComprovante();
  std::string ProgramaComprovante(const std::string& descricao, const std::string& tipo);

  // --- component state and raw commands ---
  std::string Ativar();
  std::string isAtivo();
  std::string Colunas();
  std::string ComandoEnviado();
  std::string RespostaComando();
  std::string Modelo();
  std::string Porta();
  std::string Timeout();
  std::string EnviaComando(const std::string& cmd);
  std::string EnviaComando(const std::string& cmd, int lTimeOut);

  // --- readings, Z and fiscal files ---
  std::string LeituraX();
  // The JSON of the TDadosReducaoZ record. Raises (after logging) on a device
  // error and when the printer is not connected.
  std::string ReducaoZ(const std::string& pEmpresa, const TDataHora& dataHora);
  std::string LeituraMemoriaFiscal(int reducaoInicial, int reducaoFinal, bool simplificada);
  std::string LeituraMemoriaFiscalData(const TDataHora& dataInicial, const TDataHora& dataFinal, bool simplificada);
  std::string LeituraMemoriaFiscalSerial(int reducaoInicial, int reducaoFinal, bool simplificada);
  std::string LeituraMemoriaFiscalSerialData(const TDataHora& dataInicial, const TDataHora& dataFinal,
                                             bool simplificada);
  std::string ArquivoMFDData(const TDataHora& dataInicial, const TDataHora& dataFinal, bool pGerarAto1704);
  std::string ArquivoMFDCOO(int cooInicial, int cooFinal, bool pGerarAto1704);
  std::string EspelhoMFDDLLData(const TDataHora& dataInicial, const TDataHora& dataFinal);
  std::string EspelhoMFDDLLCOO(int cooInicial, int cooFinal);
  std::string ArquivoMF_DLL(const std::string& arquivo);
  std::string ArquivoMFD_DLL2(const std::string& arquivo);

 private:
  template <class T, class F>
  std::string Status(F&& acao);
  template <class T, class F>
  std::string StatusComPapel(F&& acao);
  template <class F>
  std::string Comando(F&& acao);
  std::string Contador(const std::string& nome);
  std::string ArquivoMFD(const PeriodoMFD& periodo, bool pGerarAto1704);
  std::string EspelhoMFD(const PeriodoMFD& periodo);
  void LerInformacaoECF();

  mutable std::recursive_mutex guarda_;
  ComponenteECF ecf_;
  std::unique_ptr<TEquipamento> equipamento_;
  std::unique_ptr<TInformacaoECF> informacao_;
  bool ativo_ = false;
  bool mensagemPoucoPapel_ = false;
};

// Amount text of the Z record: two to four decimals, decimal comma, no
// thousands separator (1234,50; 0,1234), from `valor` units of 10^-casas
// (casas 2 to 4: (123450, 2) and (12345000, 4) are both 1234,50).
std::string TextoValorZ(int64_t valor, int casas);
inline std::string TextoValorZ(Dinheiro valor) { return TextoValorZ(valor.Centavos(), 2); }
// General number format with a decimal comma, no trailing zeros (150,5; 10).
std::string TextoNumeroGeral(int64_t valor, int casas);
inline std::string TextoNumeroGeral(Dinheiro valor) { return TextoNumeroGeral(valor.Centavos(), 2); }
// The ECF state text of a state number ("Livre", "Requer Z", ...).
std::string TextoEstadoECF(EstadoECF estado);
// Keeps the records E01 to E13 of an MFD file (Ato COTEP 17/04), CR LF ended.
std::string CortarArquivoAtoCotepe1704(const std::string& conteudo);
// Converts between the device's clock and the wall-clock dates of the records.
TDataHora ParaDataHora(DataHoraECF instante);
DataHoraECF DeDataHora(const TDataHora& dataHora);

}  // namespace zandrino
