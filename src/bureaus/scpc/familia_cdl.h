/*
 * Declares the plain data structs of one answer tree. Resposta2 is the root: it holds at most one
 * SPCLocal and one SPCNacional plus lists of messages, and SPCLocal branches into credit, cheque,
 * legal-entity, score and other sections. An optional member is a part that may be absent, a
 * vector is a part that may repeat, and numbers, flags and enums start at a stated default. Each
 * struct pairs a type name with a static field table. Leaf types come first, because base classes
 * and optional members need complete types, so a new type must precede its users.
 * ParametrosConsulta stands outside the tree.
 */
#pragma once
// The whole message family of the CDL consultation and maintenance services:
// the local base (SPC Local) and the answer Resposta2, on top of the other
// parts. Each type has its table (fields in wire order, attributes where the
// provider's description has them), so an answer holding any of them is read
// into typed objects. Resposta is Resposta2 on the wire; its empty subclass is
// not declared (the name is the host's HTTP answer).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bureaus/scpc/familia_cdl_nacional.h"

namespace zandrino::scpc {

using soap::Decimal;
using soap::Tabela;

// Bank, branch and return reason are optional objects, so test each one before reading it. The
// other fields have plain defaults: a zero in FChequeInicial or FChequeFinal can simply mean that
// no value was stored. The dates are text, and nothing in the struct parses or checks them.
struct Alerta {
  std::optional<Banco> FBanco;
  std::optional<Agencia> FAgencia;
  std::optional<MotivoDevolucao> FMotivoDevolucao;
  int32_t FSequencial = 0;
  std::string FTipoAlerta;
  int32_t FChequeInicial = 0, FChequeFinal = 0;
  std::string FContaCorrente, FDataInclusao, FDataOcorrencia;
  // Static constexpr members are implicitly inline, so the header can be included in many units
  // without a separate definition. The string is independent of the C++ name: renaming the struct
  // leaves it unchanged.
  static constexpr const char* kNomeTipo = "Alerta";
  // Static, so the table can be reached from the type alone, without an instance; callers get a
  // const reference and cannot alter it.
  static const Tabela<Alerta>& Descricao();
};

struct Bacen {
  std::optional<Banco> FBanco;
  std::optional<Agencia> FAgencia;
  std::optional<MotivoDevolucao> FMotivoDevolucao;
  // Cheques are counted here, not given as a first and last number as in Alerta, so the individual
  // cheques cannot be worked out from this record.
  int32_t FQuantidadeCheques = 0;
  std::string FDataInclusaoBacen, FDataInclusaoSPC, FDataBloqueioJudicial;
  static constexpr const char* kNomeTipo = "Bacen";
  static const Tabela<Bacen>& Descricao();
};

struct ChequePreDatado {
  // The lot number is held here and again in LoteChequePreDatado. Nothing ties the two, so code
  // that builds a lot must set both.
  int32_t FNumeroLote = 0, FNumeroCheque = 0;
  std::string FDataCadastro, FDataDeposito;
  Decimal FValorCheque;
  static constexpr const char* kNomeTipo = "ChequePreDatado";
  static const Tabela<ChequePreDatado>& Descricao();
};

struct LoteChequePreDatado {
  std::optional<Banco> FBanco;
  std::optional<Agencia> FAgencia;
  std::optional<SPCAssociadoFilial> FAssociado;
  std::optional<QualificacaoAssociado> FQualificacao;
  int32_t FNumeroLote = 0;
  std::string FDataOperacao, FContaCorrente;
  int32_t FContaDesde = 0, FChequeInicial = 0, FChequeFinal = 0;
  // The lot owns its cheques by value, so copying a lot copies the whole list. FChequeInicial and
  // FChequeFinal are separate fields that do not follow the size of this list.
  std::vector<ChequePreDatado> FChequesPreDatados;
  static constexpr const char* kNomeTipo = "LoteChequePreDatado";
  static const Tabela<LoteChequePreDatado>& Descricao();
};

struct PassagemAnalitico {
  std::optional<SPCAssociadoFilial> FAssociado;
  std::optional<Telefone> FTelefone;
  std::optional<QualificacaoAssociado> FQualificacao;
  // The enum defaults differ in kind: this one starts at the neutral Nenhuma, while
  // FFlagModoPassagem starts at Estatistica, which is also an ordinary mode. Seeing Estatistica
  // therefore does not prove that the field was received.
  TipoPassagemEnum FTipoPassagem = TipoPassagemEnum::Nenhuma;
  std::string FDataConsulta, FCodigoCDLBaseConsultada, FNomeCDLBaseConsultada, FUFBaseConsultada;
  int32_t FQuantidadePassagens = 0;
  ModoPassagemEnum FFlagModoPassagem = ModoPassagemEnum::Estatistica;
  static constexpr const char* kNomeTipo = "PassagemAnalitico";
  static const Tabela<PassagemAnalitico>& Descricao();
};

struct PassagemSintetico {
  TipoPassagemEnum FTipoPassagem = TipoPassagemEnum::Nenhuma;
  std::string FDataInicialConsulta;
  // This total is stored, not computed from FRegistros. For example, a total of 5 with an empty
  // list is a value the struct accepts, so do not use the total as a loop bound.
  int32_t FQuantidadePassagens = 0, FPeriodoAvaliado = 0;
  std::vector<PassagemAnalitico> FRegistros;
  static constexpr const char* kNomeTipo = "PassagemSintetico";
  static const Tabela<PassagemSintetico>& Descricao();
};

// The fields every credit and cheque record shares.
struct Registro {
  std::optional<SPCAssociadoFilial> FAssociado;
  std::optional<QualificacaoAssociado> FQualificacao;
  std::string FNumeroDocumento, FDataCadastro, FDataInclusao, FDataAtraso, FDataCancelamentoProvisorio;
  Decimal FValorDivida;
  std::string FObservacao, FEmpresaCredora, FFlagCompradorFiador, FNomeAfiancado, FDataNotificacao;
  std::string FDataLiberacaoConsulta;
  // RegistroCheque and RegistroCredito each declare their own kNomeTipo and Descricao(), which
  // hide these. Both are static and nothing is virtual, so through a Registro reference only the
  // base name and table are seen.
  static constexpr const char* kNomeTipo = "Registro";
  static const Tabela<Registro>& Descricao();
};

// Extends Registro with the cheque data. Keep these in a vector of RegistroCheque, as
// ChequeSPCLocal does: copying one into a Registro would cut off the fields added here.
struct RegistroCheque : Registro {
  std::optional<Banco> FBanco;
  // The branch is a plain number here, whereas Alerta, Bacen and TalonarioPerdido hold an optional
  // Agencia object. Code shared between them must handle both forms, and 0 is the only sign of an
  // unset value.
  int32_t FAgencia = 0, FCheque = 0;
  std::optional<MotivoDevolucao> FMotivoDevolucao;
  std::string FDataEmissao;
  static constexpr const char* kNomeTipo = "RegistroCheque";
  static const Tabela<RegistroCheque>& Descricao();
};

struct RetornoConsultaBanrisulMotivodevolucao {
  std::optional<MotivoDevolucao> FMotivoDevolucao;
  int32_t FNumeroCheque = 0;
  static constexpr const char* kNomeTipo = "RetornoConsultaBanrisulMotivodevolucao";
  static const Tabela<RetornoConsultaBanrisulMotivodevolucao>& Descricao();
};

struct RetornoConsultaBanrisul {
  // Status and return code are two enums set separately; both start at NadaConsta, and changing
  // one does not update the other.
  StatusConsultaEnum FStatus = StatusConsultaEnum::NadaConsta;
  CodigoRetornoEnum FCodigoRetorno = CodigoRetornoEnum::NadaConsta;
  std::string FMensagem;
  std::vector<RetornoConsultaBanrisulMotivodevolucao> FChequesBloqueados;
  static constexpr const char* kNomeTipo = "RetornoConsultaBanrisul";
  static const Tabela<RetornoConsultaBanrisul>& Descricao();
};

struct ChequeSPCLocal {
  // NadaConsta is also the starting value, so a fresh object looks like an answer with nothing on
  // file. Whether the section came at all is told by the optional FCheque in SPCLocal, which
  // should be tested first.
  StatusConsultaEnum FStatus = StatusConsultaEnum::NadaConsta;
  std::vector<RegistroCheque> FRegistros;
  std::vector<Bacen> FBacen;
  std::vector<Alerta> FAlertas;
  // Optional, unlike the lists around it: an absent result stays distinct from a present one whose
  // status is NadaConsta. An empty vector cannot make that distinction.
  std::optional<RetornoConsultaBanrisul> FBanrisul;
  std::optional<PassagemSintetico> FPassagens;
  std::vector<LoteChequePreDatado> FLotesChequePre;
  static constexpr const char* kNomeTipo = "ChequeSPCLocal";
  static const Tabela<ChequeSPCLocal>& Descricao();
};

// Adds no fields to CodigoNome. It exists as a separate type so that it has its own name and
// table, and so that Score can keep it apart from CrediscoreServer.
struct Crediscore : CodigoNome {
  static constexpr const char* kNomeTipo = "Crediscore";
  static const Tabela<Crediscore>& Descricao();
};

struct CrediscoreServer : CodigoNome {
  // Decimal members carry no initialiser, so they start with whatever Decimal's default
  // constructor gives.
  Decimal FEscoreCalculado, FRisco, FExposicao;
  ConceitoExposicaoEnum FConceitoExposicao = ConceitoExposicaoEnum::Nenhum;
  static constexpr const char* kNomeTipo = "CrediscoreServer";
  static const Tabela<CrediscoreServer>& Descricao();
};

struct ObservacaoComplementar {
  std::optional<SPCAssociadoFilial> FAssociado;
  int32_t FSequencial = 0;
  std::string FDataOcorrencia, FObservacao;
  static constexpr const char* kNomeTipo = "ObservacaoComplementar";
  static const Tabela<ObservacaoComplementar>& Descricao();
};

// Only the purchase date is added; the debt value, dates and parties come from Registro, so a
// change there affects credit and cheque records alike.
struct RegistroCredito : Registro {
  std::string FDataCompra;
  static constexpr const char* kNomeTipo = "RegistroCredito";
  static const Tabela<RegistroCredito>& Descricao();
};

// Same layout idea as ChequeSPCLocal: a status, the typed records and an optional query summary.
// The status is not derived from the lists, so check both when deciding whether something was
// found.
struct CreditoSPCLocal {
  StatusConsultaEnum FStatus = StatusConsultaEnum::NadaConsta;
  std::vector<RegistroCredito> FRegistros;
  std::vector<ObservacaoComplementar> FObservacoes;
  std::optional<PassagemSintetico> FPassagens;
  static constexpr const char* kNomeTipo = "CreditoSPCLocal";
  static const Tabela<CreditoSPCLocal>& Descricao();
};

struct DocumentoPerdido {
  std::optional<TipoDocumento> FTipoDocumento;
  std::string FNumeroDocumento, FDataComunicacaoPerda, FObservacao;
  static constexpr const char* kNomeTipo = "DocumentoPerdido";
  static const Tabela<DocumentoPerdido>& Descricao();
};

struct EnderecoAssociado {
  std::optional<Telefone> FTelefone;
  std::string FCodigoSPC;
  // An integer keeps no leading zeros: 01001000 is held as 1001000. Pad it back to eight digits
  // when showing it. Eight digits fit, since int32_t reaches 2147483647.
  int32_t FCodigoAssociado = 0, FCodigoFilial = 0, FCEP = 0;
  std::string FEndereco;
  int32_t FNumero = 0;
  std::string FComplemento, FBairro, FCidade, FUF;
  static constexpr const char* kNomeTipo = "EnderecoAssociado";
  static const Tabela<EnderecoAssociado>& Descricao();
};

struct IdentificacaoPessoa {
  std::optional<TipoDocumento> FTipoDocumento;
  int64_t FCodigoPessoa = 0;
  std::string FNomePessoa, FDataNascimentoPessoa;
  // Masculino is the starting value as well as a real answer, so it does not show by itself that
  // the field was filled.
  SexoPessoaEnum FSexoPessoa = SexoPessoaEnum::Masculino;
  std::string FNomeMae, FNumeroDocumento;
  // An int32_t, not a bool: code that copies it into a bool loses the difference between nonzero
  // values such as 1 and 2.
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
  // The house number is text here but an int32_t in EnderecoAssociado. Text can hold a value such
  // as "12A" or an empty string, so moving it to the other type needs a check.
  std::string FEndereco, FNumero, FComplemento, FBairro, FCidade, FEstado;
  FilialMatrizEnum FFlagFilialMatriz = FilialMatrizEnum::Filial;
  std::string FNomeFantasia, FInscricaoEstadual, FDataFundacao, FDataRegistroJuntaComercial;
  std::string FNumeroRegistroJuntaComercial;
  static constexpr const char* kNomeTipo = "InformacaoCadastral";
  static const Tabela<InformacaoCadastral>& Descricao();
};

// Inherits the identity fields of CpfCnpjPessoa. SRF holds a list of these, so one query section
// can carry several records.
struct InformacaoReceitaFederal : CpfCnpjPessoa {
  std::string FNomeMae, FNumeroTituloEleitor, FStatusCPF, FDescricaoStatus;
  int32_t FNumeroRemessaSRF = 0;
  std::string FDataInclusaoManualCPF, FSiglaUsuarioInclusaoManual, FDataGeracaoRemessaSRF;
  std::string FDataLeituraRemessaSRF, FHoraInclusaoManualCPF;
  int32_t FCodigoUsuarioDB2LeituraRemessa = 0;
  std::string FSiglaUsuarioDB2LeituraRemessa, FNomeUsuarioDB2LeituraRemessa;
  static constexpr const char* kNomeTipo = "InformacaoReceitaFederal";
  static const Tabela<InformacaoReceitaFederal>& Descricao();
};

struct JustificativaScore {
  std::string FNomeServidor, FDescricaoRegra;
  static constexpr const char* kNomeTipo = "JustificativaScore";
  static const Tabela<JustificativaScore>& Descricao();
};

struct Mensagens {
  int32_t FCodigoMensagem = 0;
  std::string FDescricaoMensagem;
  static constexpr const char* kNomeTipo = "Mensagens";
  static const Tabela<Mensagens>& Descricao();
};

// A flat set of query parameters in which document type, bank and branch are bare codes, not the
// optional objects used by the answer records. Zero is the default for each of them, so an unset
// code and a code of 0 look the same.
struct ParametrosConsulta {
  std::string FCodigoCDL;
  int32_t FCodigoAssociado = 0, FCodigoFilial = 0;
  std::string FSenhaFilial, FUsuario;
  int32_t FOcorrencia = 0, FOperacao = 0;
  // Needs 64 bits: an eleven-digit number such as 12345678901 is beyond the int32_t limit of
  // 2147483647. Leading zeros are not kept.
  int64_t FDocumento = 0;
  int32_t FTipoDocumento = 0, FDDD = 0, FTelefone = 0, FCodigoBanco = 0, FCodigoAgencia = 0;
  std::string FContaCorrente;
  int32_t FNumeroCheque = 0, FQuantidadeCheques = 0, FTipoOperacao = 0;
  Decimal FValorCompra;
  int32_t FQuantidadeParcelas = 0;
  std::string FDataPrimeiraParcela;
  Decimal FValorEntrada, FRendaCliente;
  int32_t FSeqIdentificacaoPrincipal = 0;
  // The extra sources are off by default, so a caller must turn on each one it wants.
  bool FFlagConsultaCreditoNacional = false, FFlagConsultaChequeNacional = false;
  bool FFlagConsultaBanrisul = false;
  std::string FRazaoSocial;
  static constexpr const char* kNomeTipo = "ParametrosConsulta";
  static const Tabela<ParametrosConsulta>& Descricao();
};

struct TalonarioPerdido {
  std::optional<SPC> FSPC;
  std::optional<Banco> FBanco;
  std::optional<Agencia> FAgencia;
  int32_t FSequencial = 0, FChequeInicial = 0, FChequeFinal = 0;
  std::string FContaCorrente, FDataCadastro, FDataInclusao, FDataOcorrencia;
  static constexpr const char* kNomeTipo = "TalonarioPerdido";
  static const Tabela<TalonarioPerdido>& Descricao();
};

// Groups lost papers and lost cheque books under one report. The two lists are independent, and
// either may be empty.
struct PerdaDocumento {
  std::optional<SPC> FSPC;
  std::optional<Telefone> FTelefoneComercial, FTelefoneResidencial;
  std::string FEmprego, FEndereco, FNumero, FObservacao;
  std::vector<DocumentoPerdido> FDocumentosPerdidos;
  std::vector<TalonarioPerdido> FTalonariosPerdidos;
  static constexpr const char* kNomeTipo = "PerdaDocumento";
  static const Tabela<PerdaDocumento>& Descricao();
};

// Repeats many fields of Registro but does not derive from it, so a field added to Registro does
// not appear here, and functions taking a Registro do not accept this type.
struct RegistroJuridico {
  std::optional<SPCAssociadoFilial> FAssociado;
  std::optional<QualificacaoAssociado> FQualificacao;
  std::optional<TipoDocumento> FTipoDocumento;
  std::string FNumeroDocumento, FDataCadastro, FDataInclusao, FDataCompra, FDataVencimento;
  std::string FDataCancelamentoProvisorio;
  Decimal FValorDivida;
  std::string FObservacao;
  SimNaoEnum FPossuiProtesto = SimNaoEnum::Nao;
  std::string FDataNotificacao, FDataLiberacaoConsulta;
  static constexpr const char* kNomeTipo = "RegistroJuridico";
  static const Tabela<RegistroJuridico>& Descricao();
};

struct PessoaJuridicaSPCLocal {
  StatusConsultaEnum FStatus = StatusConsultaEnum::NadaConsta;
  std::vector<RegistroJuridico> FRegistros;
  std::optional<PassagemSintetico> FPassagens;
  static constexpr const char* kNomeTipo = "PessoaJuridicaSPCLocal";
  static const Tabela<PessoaJuridicaSPCLocal>& Descricao();
};

struct PlanoCondicao {
  int32_t FCodigoServidor = 0, FCodigoPlano = 0;
  std::string FDescricaoPlano;
  int32_t FSequencialCondicao = 0;
  std::string FDescricaoCondicao;
  Decimal FEscoreParametro;
  static constexpr const char* kNomeTipo = "PlanoCondicao";
  static const Tabela<PlanoCondicao>& Descricao();
};

struct RetornoMensagemInformacaoCEP {
  // Held in 64 bits, while FCEP in the address structs is an int32_t. Going from here to those
  // narrows the value.
  int64_t FCodigoCEP = 0;
  std::string FUF, FEndereco, FComplemento, FBairro, FCidade, FTipoEndereco;
  SimNaoEnum FFlagCEPGeral = SimNaoEnum::Nao;
  static constexpr const char* kNomeTipo = "RetornoMensagemInformacaoCEP";
  static const Tabela<RetornoMensagemInformacaoCEP>& Descricao();
};

struct RetornoMensagemInformacaoCPFNOME {
  std::string FNomePessoaReceita, FDataNascimento, FNomeMae;
  // A number here but text in InformacaoReceitaFederal. Convert before comparing, since the text
  // "0012" and the number 12 differ only by zeros.
  int64_t FTituloEleitor = 0;
  std::string FNonoDigitoCPFEsperado;
  static constexpr const char* kNomeTipo = "RetornoMensagemInformacaoCPFNOME";
  static const Tabela<RetornoMensagemInformacaoCPFNOME>& Descricao();
};

struct RetornoMensagemMensagemDiversa {
  std::string FTextoMensagem;
  static constexpr const char* kNomeTipo = "RetornoMensagemMensagemDiversa";
  static const Tabela<RetornoMensagemMensagemDiversa>& Descricao();
};

struct SRF {
  StatusConsultaEnum FStatus = StatusConsultaEnum::NadaConsta;
  std::vector<InformacaoReceitaFederal> FDadosReceita;
  static constexpr const char* kNomeTipo = "SRF";
  static const Tabela<SRF>& Descricao();
};

// There is no status here: four independent lists, with an empty one as the only sign that a part
// brought nothing.
struct Score {
  std::vector<Crediscore> FCrediscores;
  std::vector<CrediscoreServer> FCrediscoresServer;
  std::vector<PlanoCondicao> FPlanoCondicoes;
  std::vector<JustificativaScore> FJustificativaScore;
  static constexpr const char* kNomeTipo = "Score";
  static const Tabela<Score>& Descricao();
};

// Optional sections must be tested before use; dereferencing an empty std::optional is undefined
// behaviour. List sections can be looped over directly, since an empty vector just gives no steps.
struct SPCLocal {
  std::optional<IdentificacaoPessoa> FIdentificacaoPessoa;
  std::vector<InformacaoCadastral> FInformacoesCadastrais;
  std::vector<EnderecoAssociado> FEnderecosAssociados;
  std::optional<CreditoSPCLocal> FCredito;
  std::optional<ChequeSPCLocal> FCheque;
  std::optional<PessoaJuridicaSPCLocal> FPessoaJuridica;
  std::vector<PerdaDocumento> FPerdasDocumento;
  std::optional<Score> FScore;
  std::optional<SRF> FSRF;
  std::vector<RegistroFONAJE> FRegistrosFONAJE;
  static constexpr const char* kNomeTipo = "SPCLocal";
  static const Tabela<SPCLocal>& Descricao();
};

// The result of every operation ("Resposta" on the wire).
struct Resposta2 {
  // Both bases are optional and independent, so an answer may hold either, both or neither. With
  // neither, the message lists below may still have content.
  std::optional<SPCLocal> FSPCLocal;
  std::optional<SPCNacional> FSPCNacional;
  std::vector<RetornoMensagemInformacaoCEP> FRetornoMensagensInformacoesCEP;
  std::vector<RetornoMensagemInformacaoCPFNOME> FRetornoMensagensInformacaoCPFNOME;
  std::vector<RetornoMensagemMensagemDiversa> FRetornoMensagensMensagensDiversas;
  std::vector<Mensagens> FMensagens;
  int32_t FSequencialIdentificacaoConsulta = 0;
  // In this header, this is the one type name that differs from its struct's name, so do not make
  // it match the C++ name.
  static constexpr const char* kNomeTipo = "Resposta";
  static const Tabela<Resposta2>& Descricao();
};

}  // namespace zandrino::scpc
