#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/ecf/driver_ecf.h"

namespace zandrino {

namespace ecf_virtual {
struct Memoria;
struct Contexto;
}  // namespace ecf_virtual

// A complete fiscal printer in software, for shops and tests without the
// device. Its port is a folder: the fiscal memory, the counters and the
// programmed tables live in "estado.json" there (every change written
// atomically, so a crash at any point leaves the last complete state; while a
// coupon is open its commands are appended, fsynced, to "cupom_aberto.jsonl"
// instead, and folded into "estado.json" when it ends), every
// document "printed" is appended line by line to "fita.txt", and finished
// documents are kept in "mfd.jsonl" (the MFD) for the fiscal files.
//
// Files a person or a test may write in the folder:
//   "relogio.txt"  seconds added to the system clock (moves the device's day);
//   "papel.txt"    "SEM" (no paper) or "POUCO" (little paper); anything else
//                  or no file means paper is fine.
//
// The fiscal rules are those of a real ECF: a document must be open for its
// commands, the coupon must be subtotalled and fully paid before it closes,
// COO/CCF/GNF/GRG/CDC/CRZ/GT advance per document, and once a day with
// movement has passed the printer only accepts the Z reduction; after the Z
// it stays blocked until the next day. Amounts beyond a real device's
// capacities (limites_ecf.h) are refused, and texts are cut to its field
// widths with control characters turned into blanks.
//
// The state (ecf_virtual_estado.h), the fiscal rules (ecf_virtual_regras.h)
// and what is printed and written (ecf_virtual_escritas.h) live in files of
// their own; this class runs each command against them.
class ECFVirtual : public IDriverECF {
 public:
  ECFVirtual();
  ~ECFVirtual() override;

  void Ativar(const ParametrosConexaoECF& parametros) override;
  void Desativar() override;
  std::chrono::milliseconds EsperaAposReducaoZ() const override { return std::chrono::milliseconds(0); }

  IdentificacaoECF Identificacao() override;
  EstadoECF Estado() override;
  FlagsECF Flags() override;
  DataHoraECF DataHora() override;
  DataHoraECF DataMovimento() override;
  int Contador(const std::string& nome) override;
  std::optional<int> CooUltimoCupomFechado() override;
  DadosReducaoZECF DadosReducaoZ() override;
  DadosReducaoZECF DadosUltimaReducaoZ() override;

  void AbreCupom(const std::string& cpfCnpj, const std::string& nome, const std::string& endereco) override;
  void VendeItem(const std::string& codigo, const std::string& descricao, const std::string& aliquota,
                 int64_t quantidadeMilesimos, int64_t valorUnitarioMilesimos,
                 int64_t descontoAcrescimoCentesimos, const std::string& unidade,
                 const std::string& tipoDescontoAcrescimo, const std::string& descontoAcrescimo) override;
  void CancelaItemVendido(int numItem) override;
  void SubtotalizaCupom(Dinheiro descontoAcrescimo, const std::string& mensagemRodape) override;
  void EfetuaPagamento(const std::string& codFormaPagto, Dinheiro valor, const std::string& observacao,
                       bool imprimeVinculado) override;
  void FechaCupom(const std::string& observacao) override;
  void CancelaCupom() override;
  Dinheiro Subtotal() override;
  Dinheiro TotalPago() override;
  void IdentificaConsumidor(const std::string& cpfCnpj, const std::string& nome,
                            const std::string& endereco) override;
  void TestaPodeAbrirCupom() override;

  void AbreNaoFiscal(const std::string& cpfCnpj) override;
  void RegistraItemNaoFiscal(const std::string& codCNF, Dinheiro valor, const std::string& observacao) override;
  void SubtotalizaNaoFiscal(Dinheiro descontoAcrescimo) override;
  void EfetuaPagamentoNaoFiscal(const std::string& codFormaPagto, Dinheiro valor, const std::string& observacao,
                                bool imprimeVinculado) override;
  void FechaNaoFiscal(const std::string& observacao) override;
  void CancelaNaoFiscal() override;

  void AbreRelatorioGerencial(int indice) override;
  void LinhaRelatorioGerencial(const std::string& linha) override;
  void AbreCupomVinculado(const std::string& coo, const std::string& codFormaPagto, Dinheiro valor) override;
  void LinhaCupomVinculado(const std::string& linha) override;
  void FechaRelatorio() override;

  std::vector<AliquotaECF> LerAliquotas() override;
  std::vector<FormaPagamentoECF> LerFormasPagamento() override;
  std::vector<ComprovanteNaoFiscalECF> LerComprovantesNaoFiscais() override;
  std::vector<RelatorioGerencialECF> LerRelatoriosGerenciais() override;
  void ProgramaAliquota(int64_t aliquotaCentesimos, char tipo) override;
  void ProgramaFormaPagamento(const std::string& descricao, bool permiteVinculado) override;
  void ProgramaComprovanteNaoFiscal(const std::string& descricao, const std::string& tipo) override;
  void ProgramaRelatorioGerencial(const std::string& descricao) override;

  void LeituraX() override;
  void ReducaoZ(DataHoraECF dataHora) override;
  void LeituraMemoriaFiscal(int reducaoInicial, int reducaoFinal, bool simplificada) override;
  void LeituraMemoriaFiscal(DataHoraECF dataInicial, DataHoraECF dataFinal, bool simplificada) override;
  std::vector<std::string> LeituraMemoriaFiscalSerial(int reducaoInicial, int reducaoFinal,
                                                      bool simplificada) override;
  std::vector<std::string> LeituraMemoriaFiscalSerial(DataHoraECF dataInicial, DataHoraECF dataFinal,
                                                      bool simplificada) override;

  void ArquivoMFD(const PeriodoMFD& periodo, const std::string& arquivo) override;
  void EspelhoMFD(const PeriodoMFD& periodo, const std::string& arquivo) override;
  void ArquivoMFBinario(const std::string& arquivo) override;
  void ArquivoMFDBinario(const std::string& arquivo) override;

  void PulaLinhas(int linhas) override;
  void CortaPapel(bool parcial) override;
  void AbreGaveta() override;
  void MudaHorarioVerao() override;
  void MudaArredondamento(bool arredondar) override;
  void CorrigeEstadoErro(bool reducaoZ) override;

  std::string EnviaComando(const std::string& comando, int timeOutSegundos) override;

  // The folder in use (absolute), empty before activation.
  std::string Pasta() const;

  using Memoria = ecf_virtual::Memoria;
  using Contexto = ecf_virtual::Contexto;

 private:
  // A command that changes the device: `acao` works on a copy of the state;
  // the copy is saved atomically and only then becomes the device's state,
  // its document goes to the MFD and its lines to the tape. A refused or
  // interrupted command changes nothing.
  void Alterar(const std::function<void(Memoria&, Contexto&)>& acao);
  // A query: `acao` reads the state and the device's clock.
  void Ler(const std::function<void(const Memoria&, DataHoraECF)>& acao) const;
  // Checks the paper, then runs the command.
  void AlterarComPapel(const std::function<void(Memoria&, Contexto&)>& acao);

  mutable std::mutex guarda_;
  std::string pasta_;
  std::unique_ptr<Memoria> memoria_;
};

}  // namespace zandrino
