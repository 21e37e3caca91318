#pragma once
// The CDL consultation and maintenance services' message types that Zandrino
// writes or reads, each with its table (wire order, attributes as the
// provider's description has them). Elements of the other types of the family
// arrive inside Resposta and are skipped by the reader.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/soap/descricao_soap.h"

namespace zandrino::scpc {

using soap::Decimal;
using soap::Tabela;

enum class StatusConsultaEnum { NadaConsta, Consta, Indisponivel, ConstaTemMaisRegistros, Erro };
enum class SexoPessoaEnum { Masculino, Feminino, NaoDefinido };
enum class EstadoCivilEnum { Nenhum, Casado, Solteiro, Viuvo, Desquitado, Marital, Outros };
enum class FilialMatrizEnum { Filial, Matriz };
enum class TipoPassagemEnum { Nenhuma, Credito, Cheque, Juridica };
enum class CPFCNPJEnum { NaoInformado, CPF, CNPJ };
enum class DespachoRetornoEnum { SemInformacao, ComInformacao };
enum class CompradorFiadorEnum { Comprador, Fiador };
enum class SimNaoEnum { Nao, Sim };

const std::vector<const char*>& NomesDe(StatusConsultaEnum);
const std::vector<const char*>& NomesDe(SexoPessoaEnum);
const std::vector<const char*>& NomesDe(EstadoCivilEnum);
const std::vector<const char*>& NomesDe(FilialMatrizEnum);
const std::vector<const char*>& NomesDe(TipoPassagemEnum);
const std::vector<const char*>& NomesDe(CPFCNPJEnum);
const std::vector<const char*>& NomesDe(DespachoRetornoEnum);
const std::vector<const char*>& NomesDe(CompradorFiadorEnum);
const std::vector<const char*>& NomesDe(SimNaoEnum);

// CodigoNome and the types that extend it without fields of their own
// (TipoDocumento, Associado, Filial, Banco, MotivoDevolucao): both fields are attributes.
struct CodigoNome {
  int32_t FCodigo = 0;
  std::string FNome;
  static constexpr const char* kNomeTipo = "CodigoNome";
  static const Tabela<CodigoNome>& Descricao();
};
using TipoDocumento = CodigoNome;
using Associado = CodigoNome;
using Filial = CodigoNome;
using Banco = CodigoNome;
using MotivoDevolucao = CodigoNome;

struct SPC {
  std::string FCodigo;
  std::string FNome;
  static constexpr const char* kNomeTipo = "SPC";
  static const Tabela<SPC>& Descricao();
};

struct QualificacaoAssociado {
  std::string FSPC;
  int32_t FAssociado = 0;
  int32_t FFilial = 0;
  bool FFlagSPC = false;
  bool FFlagAssociado = false;
  bool FFlagFilial = false;
  static constexpr const char* kNomeTipo = "QualificacaoAssociado";
  static const Tabela<QualificacaoAssociado>& Descricao();
};

struct SPCAssociadoFilial {
  std::optional<SPC> FSPC;
  std::optional<Associado> FAssociado;
  std::optional<Filial> FFilial;
  static constexpr const char* kNomeTipo = "SPCAssociadoFilial";
  static const Tabela<SPCAssociadoFilial>& Descricao();
};

struct IdentificacaoPessoa {
  std::optional<TipoDocumento> FTipoDocumento;
  int64_t FCodigoPessoa = 0;
  std::string FNomePessoa, FDataNascimentoPessoa;
  SexoPessoaEnum FSexoPessoa = SexoPessoaEnum::Masculino;
  std::string FNomeMae, FNumeroDocumento;
  int32_t FFlagExistencia = 0;
  std::string FEmail1, FTipoEmail1, FEmail2, FTipoEmail2, FEmail3, FTipoEmail3;
  static constexpr const char* kNomeTipo = "IdentificacaoPessoa";
  static const Tabela<IdentificacaoPessoa>& Descricao();
};

struct InformacaoCadastral {
  std::optional<SPC> FSPC;
  std::optional<TipoDocumento> FTipoDocumento;
  std::string FNumeroDocumento, FNomePai;
  EstadoCivilEnum FEstadoCivil = EstadoCivilEnum::Nenhum;
  std::string FNomeConjuge, FNaturalidade, FEstadoNaturalidade;
  int32_t FCEP = 0;
  std::string FEndereco, FNumero, FComplemento, FBairro, FCidade, FEstado;
  FilialMatrizEnum FFlagFilialMatriz = FilialMatrizEnum::Filial;
  std::string FNomeFantasia, FInscricaoEstadual, FDataFundacao, FDataRegistroJuntaComercial,
      FNumeroRegistroJuntaComercial;
  static constexpr const char* kNomeTipo = "InformacaoCadastral";
  static const Tabela<InformacaoCadastral>& Descricao();
};

// The fields every credit and cheque record shares.
struct Registro {
  std::optional<SPCAssociadoFilial> FAssociado;
  std::optional<QualificacaoAssociado> FQualificacao;
  std::string FNumeroDocumento, FDataCadastro, FDataInclusao, FDataAtraso, FDataCancelamentoProvisorio;
  Decimal FValorDivida;
  std::string FObservacao, FEmpresaCredora, FFlagCompradorFiador, FNomeAfiancado, FDataNotificacao,
      FDataLiberacaoConsulta;
};

struct RegistroCredito : Registro {
  std::string FDataCompra;
  static constexpr const char* kNomeTipo = "RegistroCredito";
  static const Tabela<RegistroCredito>& Descricao();
};

struct RegistroCheque : Registro {
  std::optional<Banco> FBanco;
  int32_t FAgencia = 0;
  int32_t FCheque = 0;
  std::optional<MotivoDevolucao> FMotivoDevolucao;
  std::string FDataEmissao;
  static constexpr const char* kNomeTipo = "RegistroCheque";
  static const Tabela<RegistroCheque>& Descricao();
};

struct RegistroJuridico {
  std::optional<SPCAssociadoFilial> FAssociado;
  std::optional<QualificacaoAssociado> FQualificacao;
  std::optional<TipoDocumento> FTipoDocumento;
  std::string FNumeroDocumento, FDataCadastro, FDataInclusao, FDataCompra, FDataVencimento,
      FDataCancelamentoProvisorio;
  Decimal FValorDivida;
  std::string FObservacao;
  SimNaoEnum FPossuiProtesto = SimNaoEnum::Nao;
  std::string FDataNotificacao, FDataLiberacaoConsulta;
  static constexpr const char* kNomeTipo = "RegistroJuridico";
  static const Tabela<RegistroJuridico>& Descricao();
};

struct PassagemSintetico {
  TipoPassagemEnum FTipoPassagem = TipoPassagemEnum::Nenhuma;
  std::string FDataInicialConsulta;
  int32_t FQuantidadePassagens = 0;
  int32_t FPeriodoAvaliado = 0;
  static constexpr const char* kNomeTipo = "PassagemSintetico";
  static const Tabela<PassagemSintetico>& Descricao();
};

struct CreditoSPCLocal {
  StatusConsultaEnum FStatus = StatusConsultaEnum::NadaConsta;
  std::vector<RegistroCredito> FRegistros;
  std::optional<PassagemSintetico> FPassagens;
  static constexpr const char* kNomeTipo = "CreditoSPCLocal";
  static const Tabela<CreditoSPCLocal>& Descricao();
};

struct ChequeSPCLocal {
  StatusConsultaEnum FStatus = StatusConsultaEnum::NadaConsta;
  std::vector<RegistroCheque> FRegistros;
  std::optional<PassagemSintetico> FPassagens;
  static constexpr const char* kNomeTipo = "ChequeSPCLocal";
  static const Tabela<ChequeSPCLocal>& Descricao();
};

struct SPCLocal {
  std::optional<IdentificacaoPessoa> FIdentificacaoPessoa;
  std::vector<InformacaoCadastral> FInformacoesCadastrais;
  std::optional<CreditoSPCLocal> FCredito;
  std::optional<ChequeSPCLocal> FCheque;
  static constexpr const char* kNomeTipo = "SPCLocal";
  static const Tabela<SPCLocal>& Descricao();
};

struct HeaderConsultaSPCNacional {
  int64_t FCPFCNPJPessoa = 0;
  CPFCNPJEnum FTipoCpfCnpj = CPFCNPJEnum::NaoInformado;
  std::string FNomePessoa, FDataNascimento;
  DespachoRetornoEnum FDespachoRetorno = DespachoRetornoEnum::SemInformacao;
  static constexpr const char* kNomeTipo = "HeaderConsultaSPCNacional";
  static const Tabela<HeaderConsultaSPCNacional>& Descricao();
};

struct AssociadoSPCNacional {
  std::string FCidade, FEstado, FNomeAssociado;
  CompradorFiadorEnum FTipoCompradorFiador = CompradorFiadorEnum::Comprador;
  std::string FContrato, FDataAtraso, FDataEnvio;
  Decimal FValorDivida;
  static constexpr const char* kNomeTipo = "AssociadoSPCNacional";
  static const Tabela<AssociadoSPCNacional>& Descricao();
};

struct CreditoSPCNacional {
  StatusConsultaEnum FStatus = StatusConsultaEnum::NadaConsta;
  std::vector<AssociadoSPCNacional> FRegistros;
  static constexpr const char* kNomeTipo = "CreditoSPCNacional";
  static const Tabela<CreditoSPCNacional>& Descricao();
};

struct TraillerConsultaSPCNacional {
  int32_t FTotalRegistros = 0, FTotalPassagens = 0, FCodigoErro = 0;
  std::string FMensagemErro;
  static constexpr const char* kNomeTipo = "TraillerConsultaSPCNacional";
  static const Tabela<TraillerConsultaSPCNacional>& Descricao();
};

struct SPCNacional {
  std::optional<HeaderConsultaSPCNacional> FHeaderConsulta;
  std::optional<CreditoSPCNacional> FCredito;
  std::optional<TraillerConsultaSPCNacional> FTraillerConsulta;
  static constexpr const char* kNomeTipo = "SPCNacional";
  static const Tabela<SPCNacional>& Descricao();
};

struct Mensagens {
  int32_t FCodigoMensagem = 0;
  std::string FDescricaoMensagem;
  static constexpr const char* kNomeTipo = "Mensagens";
  static const Tabela<Mensagens>& Descricao();
};

// The result of every operation (Resposta on the wire).
struct Resposta2 {
  std::optional<SPCLocal> FSPCLocal;
  std::optional<SPCNacional> FSPCNacional;
  std::vector<Mensagens> FMensagens;
  int32_t FSequencialIdentificacaoConsulta = 0;
  static constexpr const char* kNomeTipo = "Resposta";
  static const Tabela<Resposta2>& Descricao();
};

// Parameters of ConsultarSCPC (consultation service), in wire order.
struct ConsultarSCPC {
  std::string FCodigoCDL;
  int32_t FCodigoAssociado = 0, FCodigoFilial = 0;
  std::string FSenha, FUsuario;
  int32_t FOcorrencia = 0, FOperacao = 0;
  int64_t FDocumento = 0;
  int32_t FTipoDocumento = 0;
  std::string FRazaoSocial;
  int32_t FDDD = 0, FTelefone = 0, FCodigoBanco = 0, FCodigoAgencia = 0;
  std::string FContaCorrente;
  int32_t FNumeroCheque = 0, FQuantidadeCheques = 0;
  bool FFlagConsultaCreditoNacional = false, FFlagConsultaChequeNacional = false, FFlagConsultaBanrisul = false;
  static constexpr const char* kNomeTipo = "ConsultarSCPC";
  static const Tabela<ConsultarSCPC>& Descricao();
};

// Parameters shared by the maintenance operations.
struct ParametrosManutencao {
  std::string FcodigoCDL;
  int32_t FcodigoAssociado = 0, FcodigoFilial = 0;
  std::string Fsenha, Fusuario;
  int32_t Focorrencia = 0, Foperacao = 0;
  int64_t Fdocumento = 0;
  int32_t FtipoDocumento = 0;
};

struct ManutencaoRegistroCreditoSCPC : ParametrosManutencao {
  std::optional<RegistroCredito> FregistroCredito;
  static constexpr const char* kNomeTipo = "ManutencaoRegistroCreditoSCPC";
  static const Tabela<ManutencaoRegistroCreditoSCPC>& Descricao();
};

struct ManutencaoRegistroJuridicoSCPC : ParametrosManutencao {
  std::optional<RegistroJuridico> FregistroJuridico;
  static constexpr const char* kNomeTipo = "ManutencaoRegistroJuridicoSCPC";
  static const Tabela<ManutencaoRegistroJuridicoSCPC>& Descricao();
};

}  // namespace zandrino::scpc
