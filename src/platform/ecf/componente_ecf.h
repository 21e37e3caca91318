#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ecf/driver_ecf.h"

namespace zandrino {

// The fiscal printer as the rest of the system sees it: configuration,
// activation through the model list, the tables read from the device, the
// paper events, the command log, and one operation per device command. The
// protocol is the driver's (see modelos_ecf.h); this class is the same for
// every model.
class ComponenteECF {
 public:
  ComponenteECF();
  ~ComponenteECF();

  // Serial ports present on this machine (at most `maximo`), in name order,
  // for the settings window's port list.
  static std::vector<std::string> ListarPortasSeriais(int maximo = 64);

  // --- configuration (before Ativar) ---
  void DefinirModelo(int numero);           // a number of the model list
  int Modelo() const;
  std::string NomeEnumModelo() const;       // "ecf" + model name, as the enumeration reads
  void DefinirPorta(const std::string& porta);
  std::string Porta() const;
  void DefinirPastaBase(const std::string& pasta);  // relative ports are taken from here
  void DefinirTimeOut(int segundos);
  int TimeOut() const;
  void DefinirBaudRate(int baud);
  int BaudRate() const;
  // Text file that receives every command and answer; empty turns it off.
  void DefinirArqLog(const std::string& arquivo);
  std::string ArqLog() const;
  // When false, a no-paper answer fires the no-paper event before the error.
  void DefinirIgnorarErroSemPapel(bool ignorar);

  // --- events ---
  // The device reported no paper; the handler may raise its own error.
  void AoFaltarPapel(std::function<void()> evento);
  // The device reported little paper after a printing command.
  void AoPoucoPapel(std::function<void()> evento);

  // --- life ---
  // Creates the driver of the model and activates it. Raises EECF naming the
  // model when no driver for it is installed.
  void Ativar();
  void Desativar();
  bool Ativo() const;
  // Pause the caller keeps after a Z (the driver knows its device).
  std::chrono::milliseconds EsperaAposReducaoZ() const;

  // --- identification, state and counters ---
  IdentificacaoECF Identificacao();
  EstadoECF Estado();
  FlagsECF Flags();
  DataHoraECF DataHora();
  DataHoraECF DataMovimento();
  int Contador(const std::string& nome);
  std::optional<int> CooUltimoCupomFechado();  // "COO", "CCF", "CRO", "CRZ", "GNF", "GRG", "CDC", "COOInicial"
  DadosReducaoZECF DadosReducaoZ();
  DadosReducaoZECF DadosUltimaReducaoZ();
  int Colunas();

  // --- fiscal coupon ---
  void AbreCupom(const std::string& cpfCnpj, const std::string& nome, const std::string& endereco);
  // Quantity and unit price in thousandths; the discount or surcharge in
  // hundredths (cents for "$", hundredths of a percent for "%").
  void VendeItem(const std::string& codigo, const std::string& descricao, const std::string& aliquota,
                 int64_t quantidadeMilesimos, int64_t valorUnitarioMilesimos, int64_t descontoAcrescimoCentesimos,
                 const std::string& unidade, const std::string& tipoDescontoAcrescimo,
                 const std::string& descontoAcrescimo, int codDepartamento);
  void CancelaItemVendido(int numItem);
  void SubtotalizaCupom(Dinheiro descontoAcrescimo, const std::string& mensagemRodape);
  void EfetuaPagamento(const std::string& codFormaPagto, Dinheiro valor, const std::string& observacao,
                       bool imprimeVinculado);
  void FechaCupom(const std::string& observacao);
  void CancelaCupom();
  Dinheiro Subtotal();
  Dinheiro TotalPago();
  void IdentificaConsumidor(const std::string& cpfCnpj, const std::string& nome, const std::string& endereco);
  void TestaPodeAbrirCupom();

  // --- non-fiscal receipts ---
  void AbreNaoFiscal(const std::string& cpfCnpj);
  void RegistraItemNaoFiscal(const std::string& codCNF, Dinheiro valor, const std::string& observacao);
  void SubtotalizaNaoFiscal(Dinheiro descontoAcrescimo);
  void EfetuaPagamentoNaoFiscal(const std::string& codFormaPagto, Dinheiro valor, const std::string& observacao,
                                bool imprimeVinculado);
  void FechaNaoFiscal(const std::string& observacao);
  void CancelaNaoFiscal();
  // Cash out / cash in: a whole non-fiscal receipt of the item `descricaoCNF`
  // paid with the form `descricaoFPG`.
  void Sangria(Dinheiro valor, const std::string& observacao, const std::string& descricaoCNF,
               const std::string& descricaoFPG);
  void Suprimento(Dinheiro valor, const std::string& observacao, const std::string& descricaoCNF,
                  const std::string& descricaoFPG);

  // --- gerencial reports and linked receipts ---
  void AbreRelatorioGerencial(int indice);
  void LinhaRelatorioGerencial(const std::string& linha);
  void FechaRelatorio();
  // A whole report, `vias` copies (each copy is one report).
  void RelatorioGerencial(const std::vector<std::string>& linhas, int vias, int indice);
  void AbreCupomVinculado(const std::string& coo, const std::string& codFormaPagto, Dinheiro valor);
  void LinhaCupomVinculado(const std::string& linha);
  // A whole linked receipt; further copies follow as gerencial reports.
  void CupomVinculado(const std::string& coo, const std::string& codFormaPagto, Dinheiro valor,
                      const std::vector<std::string>& linhas, int vias);

  // --- tables (read from the device once, then kept until reloaded) ---
  const std::vector<AliquotaECF>& Aliquotas();
  void CarregaAliquotas();
  void LerTotaisAliquota();
  // Rates in hundredths of a percent (1800 is 18,00 %).
  void ProgramaAliquota(int64_t aliquotaCentesimos, char tipo);
  std::optional<AliquotaECF> AchaIcmsAliquota(int64_t aliquotaCentesimos, char tipo);
  const std::vector<FormaPagamentoECF>& FormasPagamento();
  void CarregaFormasPagamento();
  void LerTotaisFormaPagamento();
  void ProgramaFormaPagamento(const std::string& descricao, bool permiteVinculado);
  // First form, in table order, whose description (trailing blanks removed)
  // begins with `descricao` (trailing blanks removed), ASCII case ignored.
  std::optional<FormaPagamentoECF> AchaFPGDescricao(const std::string& descricao);
  const std::vector<ComprovanteNaoFiscalECF>& ComprovantesNaoFiscais();
  void CarregaComprovantesNaoFiscais();
  void LerTotaisComprovante();
  void ProgramaComprovanteNaoFiscal(const std::string& descricao, const std::string& tipo);
  std::optional<ComprovanteNaoFiscalECF> AchaCNFDescricao(const std::string& descricao);
  const std::vector<RelatorioGerencialECF>& RelatoriosGerenciais();
  void CarregaRelatoriosGerenciais();
  void ProgramaRelatorioGerencial(const std::string& descricao);
  // Exact description (trailing blanks removed), ASCII case ignored.
  std::optional<RelatorioGerencialECF> AchaRGDescricao(const std::string& descricao);

  // --- readings, Z and fiscal files ---
  void LeituraX();
  void ReducaoZ(DataHoraECF dataHora);
  void LeituraMemoriaFiscal(int reducaoInicial, int reducaoFinal, bool simplificada);
  void LeituraMemoriaFiscal(DataHoraECF dataInicial, DataHoraECF dataFinal, bool simplificada);
  std::vector<std::string> LeituraMemoriaFiscalSerial(int reducaoInicial, int reducaoFinal, bool simplificada);
  std::vector<std::string> LeituraMemoriaFiscalSerial(DataHoraECF dataInicial, DataHoraECF dataFinal,
                                                      bool simplificada);
  void ArquivoMFD(const PeriodoMFD& periodo, const std::string& arquivo);
  void EspelhoMFD(const PeriodoMFD& periodo, const std::string& arquivo);
  void ArquivoMFBinario(const std::string& arquivo);
  void ArquivoMFDBinario(const std::string& arquivo);

  // --- mechanics and raw commands ---
  void PulaLinhas(int linhas);
  void CortaPapel(bool parcial);
  void AbreGaveta();
  void MudaHorarioVerao();
  void MudaArredondamento(bool arredondar);
  void CorrigeEstadoErro(bool reducaoZ);
  void ImprimeCheque(const std::string& banco, Dinheiro valor, const std::string& favorecido,
                     const std::string& cidade, DataHoraECF data, const std::string& observacao);
  void CancelaImpressaoCheque();
  std::string EnviaComando(const std::string& comando, int timeOutSegundos = 0);
  std::string ComandoEnviado() const;   // last command sent
  std::string RespostaComando() const;  // its answer ("OK" or the error)

 private:
  enum class Impressao { Nao, Sim };
  // The little-paper flag after a printed command (from the last answer when
  // the driver has it).
  bool PoucoPapel();
  template <class F>
  auto Executar(const std::string& comando, Impressao impressao, F&& acao) -> decltype(acao());
  IDriverECF& Driver();
  void Registrar(const std::string& linha);

  mutable std::recursive_mutex guarda_;
  int modelo_ = 0;
  std::string porta_, pastaBase_, arqLog_;
  int timeOut_ = 3, baudRate_ = 9600;
  bool ignorarErroSemPapel_ = true;
  std::function<void()> aoFaltarPapel_, aoPoucoPapel_;
  std::unique_ptr<IDriverECF> driver_;
  std::chrono::milliseconds espera_{10000};
  std::string comandoEnviado_, respostaComando_;
  std::vector<AliquotaECF> aliquotas_;
  std::vector<FormaPagamentoECF> formas_;
  std::vector<ComprovanteNaoFiscalECF> cnfs_;
  std::vector<RelatorioGerencialECF> relatorios_;
  bool aliquotasLidas_ = false, formasLidas_ = false, cnfsLidos_ = false, relatoriosLidos_ = false;
};

}  // namespace zandrino
