#pragma once
// The EsC-ECF fiscal printer over a serial port. The document it follows and
// every byte it sends are described in protocolo_escecf.h; this class does the
// I/O: one command at a time, each within its time-out, sent again (same
// sequence) after a damaged frame, a NAK or silence, and the port opened
// again once when the device went away (a cable pulled, the device switched
// off and on).
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/ecf/driver_ecf.h"
#include "platform/ecf/escecf/protocolo_escecf.h"

namespace zandrino {

class PortaSerial;

class DriverEscECF : public IDriverECF {
 public:
  DriverEscECF();
  ~DriverEscECF() override;

  void Ativar(const ParametrosConexaoECF& parametros) override;
  void Desativar() override;
  // The device answers the Z command only once the reduction is written to
  // the fiscal memory, so no fixed pause follows it.
  std::chrono::milliseconds EsperaAposReducaoZ() const override { return std::chrono::milliseconds(0); }

  // ST1 comes with every answer: no Flags exchange after each printed line.
  std::optional<bool> PoucoPapelNaUltimaResposta() override { return (st1_ & escecf::kPoucoPapel) != 0; }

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

  // "NAME|field|field": the answer's own fields joined by "|".
  std::string EnviaComando(const std::string& comando, int timeOutSegundos) override;

  // The status bytes of the last answer (for the checks and the tests).
  unsigned UltimoST1() const { return st1_; }
  unsigned UltimoST2() const { return st2_; }

 private:
  enum class Duracao { Curta, Longa };
  // Sends one command and waits for its answer; raises EECF (EECFSemPapel for
  // the paper) with the device's text when it refuses.
  escecf::RespostaEscECF Executar(const std::string& comando, const std::vector<std::string>& campos,
                                  Duracao duracao = Duracao::Curta);
  escecf::RespostaEscECF Trocar(const std::string& quadro, const std::string& comando, char seq,
                                std::chrono::milliseconds limite);
  void AbrirPorta();
  std::chrono::milliseconds Limite(Duracao duracao) const;
  void GravarLinhas(const std::string& comando, const std::vector<std::string>& campos,
                    const std::string& arquivo);

  ParametrosConexaoECF parametros_;
  std::unique_ptr<PortaSerial> porta_;
  escecf::LeitorEscECF leitor_;
  char seq_ = 0x20;
  unsigned st1_ = 0, st2_ = 0;
  bool ativo_ = false;
};

}  // namespace zandrino
