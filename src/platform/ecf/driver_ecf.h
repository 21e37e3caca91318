#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/erro.h"
#include "platform/base/numeros.h"

namespace zandrino {

// An error the fiscal printer answered (or its driver raised for it).
class EECF : public EZandrino {
 public:
  using EZandrino::EZandrino;
};

// The printer has no paper: the one device error callers branch on.
class EECFSemPapel : public EECF {
 public:
  using EECF::EECF;
};

// The device's clock and every date the fiscal memory keeps.
using DataHoraECF = std::chrono::system_clock::time_point;

// States of a fiscal printer; the numbers are those of the state texts
// ("Não Inicializada" … "Nao Fiscal").
enum class EstadoECF {
  NaoInicializada = 0,
  Desconhecido = 1,
  Livre = 2,
  Venda = 3,
  Pagamento = 4,
  Relatorio = 5,
  Bloqueada = 6,
  RequerZ = 7,
  RequerX = 8,
  NaoFiscal = 9,
};

// One tax rate programmed in the printer.
struct AliquotaECF {
  int sequencia = 0;      // position in the table, from 1
  std::string indice;     // "01", "02", ...
  int64_t aliquotaCentesimos = 0;  // hundredths of a percent: 1800 is 18,00 %
  char tipo = 'T';        // 'T' ICMS, 'S' ISSQN
  Dinheiro total;         // amount accumulated since the last Z
};

struct FormaPagamentoECF {
  std::string indice;     // "01", "02", ...
  std::string descricao;
  bool permiteVinculado = true;
  Dinheiro total;         // amount received since the last Z
};

struct ComprovanteNaoFiscalECF {
  std::string indice;
  std::string descricao;
  std::string formaPagamento;  // payment form index tied to it, empty for any
  Dinheiro total;
  int contador = 0;
};

struct RelatorioGerencialECF {
  std::string indice;
  std::string descricao;
  int contador = 0;
};

// Counters and totals of one fiscal day: the current one (before the Z) or
// the last one reduced.
struct DadosReducaoZECF {
  DataHoraECF dataMovimento{};  // epoch when the day had no movement
  DataHoraECF dataHoraEmissao{};  // when the Z was issued (last reduction only)
  std::string numSerie;
  std::string numECF;
  int coo = 0, crz = 0, cro = 0, ccf = 0, gnf = 0, grg = 0, cdc = 0;
  Dinheiro vendaBruta, grandeTotal;
  Dinheiro cancelamentoICMS, descontoICMS, acrescimoICMS;
  Dinheiro cancelamentoISSQN, descontoISSQN, acrescimoISSQN;
  Dinheiro substituicaoTributariaICMS, isentoICMS, naoTributadoICMS;
  Dinheiro substituicaoTributariaISSQN, isentoISSQN, naoTributadoISSQN;
  Dinheiro totalOperacaoNaoFiscal, totalTroco;
  std::vector<AliquotaECF> aliquotas;  // ICMS and ISSQN, with their totals
  std::vector<FormaPagamentoECF> formasPagamento;
  std::vector<ComprovanteNaoFiscalECF> comprovantesNaoFiscais;
};

// Identification of the device and its software basic.
struct IdentificacaoECF {
  DataHoraECF dataHoraSB{};
  std::string versaoSB;
  std::string mfAdicional;
  bool paramDescontoISSQN = false;
  std::string subModelo;
  std::string cnpj;
  std::string ie;
  std::string numSerie;
  std::string numECF;
  std::string numLoja;
  int colunas = 48;
};

// Flags the device reports about itself.
struct FlagsECF {
  bool poucoPapel = false;
  bool horarioVerao = false;
  bool arredonda = true;
  bool mfd = true;
  bool termica = true;
  bool gavetaAberta = false;
  bool chequePronto = false;
  bool aguardandoResposta = false;
};

// Selects the document kinds and the range of an MFD extraction.
struct PeriodoMFD {
  bool porCOO = false;
  DataHoraECF dataInicial{}, dataFinal{};
  int cooInicial = 0, cooFinal = 0;
};

struct ParametrosConexaoECF {
  std::string porta;       // serial port, "USB", "DLL", or a folder for the virtual printer
  std::string pastaBase;   // relative ports are taken from here
  int timeOut = 3;         // seconds
  int baudRate = 9600;
};

// One protocol family (Bematech, Daruma, Epson, EscECF, the virtual one).
// The component above it keeps tables, events and the command log; a driver
// only speaks to its device. Every operation raises EECF with the device's
// message when the device refuses, EECFSemPapel when it has no paper.
// Amounts are exact (Dinheiro, integer cents); quantities and unit prices
// travel in thousandths and each driver writes them in the digits its device
// takes; rates in hundredths of a percent. No number goes through a double.
class IDriverECF {
 public:
  virtual ~IDriverECF() = default;

  // Opens the port and checks that the device answers.
  virtual void Ativar(const ParametrosConexaoECF& parametros) = 0;
  virtual void Desativar() = 0;

  // Fixed pause after the Z command while the device prints and writes its
  // fiscal memory (real printers answer before they are done).
  virtual std::chrono::milliseconds EsperaAposReducaoZ() const { return std::chrono::milliseconds(10000); }

  // Whether the device's last answer said the paper is running low, for
  // protocols whose every answer carries the printer's status; none when the
  // caller has to ask Flags() (one more exchange with the device).
  virtual std::optional<bool> PoucoPapelNaUltimaResposta() { return std::nullopt; }

  virtual IdentificacaoECF Identificacao() = 0;
  virtual EstadoECF Estado() = 0;
  virtual FlagsECF Flags() = 0;
  virtual DataHoraECF DataHora() = 0;
  virtual DataHoraECF DataMovimento() = 0;
  // Counters by their usual names: "COO", "CCF", "CRO", "CRZ", "GNF", "GRG",
  // "CDC", "COOInicial".
  virtual int Contador(const std::string& nome) = 0;
  // The COO of the last fiscal coupon closed and not cancelled since, or 0; a
  // receipt or report printed after it does not change the answer. Printers
  // that cannot tell answer nothing.
  virtual std::optional<int> CooUltimoCupomFechado() { return std::nullopt; }
  // Totals and counters of the day still open.
  virtual DadosReducaoZECF DadosReducaoZ() = 0;
  // The same, as the last Z reduction left them.
  virtual DadosReducaoZECF DadosUltimaReducaoZ() = 0;

  // Fiscal coupon.
  virtual void AbreCupom(const std::string& cpfCnpj, const std::string& nome, const std::string& endereco) = 0;
  // Quantity and unit price in thousandths (1,5 x 10,25: 1500 and 10250).
  // The discount or surcharge in hundredths: cents when its type is "$",
  // hundredths of a percent when it is "%". The device computes the item's
  // total by its own rounding or truncation rule.
  virtual void VendeItem(const std::string& codigo, const std::string& descricao, const std::string& aliquota,
                         int64_t quantidadeMilesimos, int64_t valorUnitarioMilesimos,
                         int64_t descontoAcrescimoCentesimos, const std::string& unidade,
                         const std::string& tipoDescontoAcrescimo, const std::string& descontoAcrescimo) = 0;
  virtual void CancelaItemVendido(int numItem) = 0;
  // Discount (negative) or surcharge (positive) on the subtotal.
  virtual void SubtotalizaCupom(Dinheiro descontoAcrescimo, const std::string& mensagemRodape) = 0;
  virtual void EfetuaPagamento(const std::string& codFormaPagto, Dinheiro valor, const std::string& observacao,
                               bool imprimeVinculado) = 0;
  virtual void FechaCupom(const std::string& observacao) = 0;
  virtual void CancelaCupom() = 0;
  virtual Dinheiro Subtotal() = 0;
  virtual Dinheiro TotalPago() = 0;
  virtual void IdentificaConsumidor(const std::string& cpfCnpj, const std::string& nome,
                                    const std::string& endereco) = 0;
  virtual void TestaPodeAbrirCupom() = 0;

  // Non-fiscal receipts, with Sangria and Suprimento built on them.
  virtual void AbreNaoFiscal(const std::string& cpfCnpj) = 0;
  virtual void RegistraItemNaoFiscal(const std::string& codCNF, Dinheiro valor, const std::string& observacao) = 0;
  virtual void SubtotalizaNaoFiscal(Dinheiro descontoAcrescimo) = 0;
  virtual void EfetuaPagamentoNaoFiscal(const std::string& codFormaPagto, Dinheiro valor,
                                        const std::string& observacao, bool imprimeVinculado) = 0;
  virtual void FechaNaoFiscal(const std::string& observacao) = 0;
  virtual void CancelaNaoFiscal() = 0;

  // Gerencial reports and linked (credit/debit) receipts.
  virtual void AbreRelatorioGerencial(int indice) = 0;
  virtual void LinhaRelatorioGerencial(const std::string& linha) = 0;
  virtual void AbreCupomVinculado(const std::string& coo, const std::string& codFormaPagto, Dinheiro valor) = 0;
  virtual void LinhaCupomVinculado(const std::string& linha) = 0;
  virtual void FechaRelatorio() = 0;

  // Tables.
  virtual std::vector<AliquotaECF> LerAliquotas() = 0;
  virtual std::vector<FormaPagamentoECF> LerFormasPagamento() = 0;
  virtual std::vector<ComprovanteNaoFiscalECF> LerComprovantesNaoFiscais() = 0;
  virtual std::vector<RelatorioGerencialECF> LerRelatoriosGerenciais() = 0;
  // The rate in hundredths of a percent (1800 is 18,00 %).
  virtual void ProgramaAliquota(int64_t aliquotaCentesimos, char tipo) = 0;
  virtual void ProgramaFormaPagamento(const std::string& descricao, bool permiteVinculado) = 0;
  virtual void ProgramaComprovanteNaoFiscal(const std::string& descricao, const std::string& tipo) = 0;
  virtual void ProgramaRelatorioGerencial(const std::string& descricao) = 0;

  // Readings and the day's close.
  virtual void LeituraX() = 0;
  virtual void ReducaoZ(DataHoraECF dataHora) = 0;
  virtual void LeituraMemoriaFiscal(int reducaoInicial, int reducaoFinal, bool simplificada) = 0;
  virtual void LeituraMemoriaFiscal(DataHoraECF dataInicial, DataHoraECF dataFinal, bool simplificada) = 0;
  virtual std::vector<std::string> LeituraMemoriaFiscalSerial(int reducaoInicial, int reducaoFinal,
                                                              bool simplificada) = 0;
  virtual std::vector<std::string> LeituraMemoriaFiscalSerial(DataHoraECF dataInicial, DataHoraECF dataFinal,
                                                              bool simplificada) = 0;

  // MFD extraction: the Ato COTEP 17/04 file, the mirror, and the binary
  // images of the fiscal memory and of the MFD.
  virtual void ArquivoMFD(const PeriodoMFD& periodo, const std::string& arquivo) = 0;
  virtual void EspelhoMFD(const PeriodoMFD& periodo, const std::string& arquivo) = 0;
  virtual void ArquivoMFBinario(const std::string& arquivo) = 0;
  virtual void ArquivoMFDBinario(const std::string& arquivo) = 0;

  // Mechanics.
  virtual void PulaLinhas(int linhas) = 0;
  virtual void CortaPapel(bool parcial) = 0;
  virtual void AbreGaveta() = 0;
  virtual void MudaHorarioVerao() = 0;
  virtual void MudaArredondamento(bool arredondar) = 0;
  virtual void CorrigeEstadoErro(bool reducaoZ) = 0;

  // Cheque printing on printers that have the slip station.
  virtual void ImprimeCheque(const std::string& banco, Dinheiro valor, const std::string& favorecido,
                             const std::string& cidade, DataHoraECF data, const std::string& observacao) {
    throw EECF("Este ECF não imprime cheques");
  }
  virtual void CancelaImpressaoCheque() { throw EECF("Este ECF não imprime cheques"); }

  // A raw protocol command and the device's answer.
  virtual std::string EnviaComando(const std::string& comando, int timeOutSegundos) = 0;
};

}  // namespace zandrino
