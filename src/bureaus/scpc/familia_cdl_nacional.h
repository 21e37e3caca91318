/*
 * Holds the answer of a national query as plain value structs that nest into SPCNacional, the
 * root. Each struct owns its data through strings, vectors and optionals, so a copy is a deep copy
 * and no cleanup is needed. Beside its fields it has two static members: kNomeTipo, its own name
 * as text, and Descricao, the table that maps its fields. Parts are defined before the structs
 * that contain them, since an optional member needs a complete type. A new field needs an initial
 * value if it is a number or an enum, and an entry in the table.
 */
#pragma once
// The CDL message types of the national base (SPC Nacional: credit, cheques,
// people and companies), each with its table in wire order.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bureaus/scpc/familia_cdl_comum.h"

namespace zandrino::scpc {

using soap::Decimal;
using soap::Tabela;

struct AlertaSPCNacional {
  std::string FDescricaoAlerta;
  static constexpr const char* kNomeTipo = "AlertaSPCNacional";
  static const Tabela<AlertaSPCNacional>& Descricao();
};

struct AssociadoSPCNacional {
  std::string FCidade, FEstado, FNomeAssociado;
  // CompradorFiadorEnum has no neutral value, so a field nobody filled reads as Comprador and
  // cannot be told from one that was received as such.
  CompradorFiadorEnum FTipoCompradorFiador = CompradorFiadorEnum::Comprador;
  std::string FContrato, FDataAtraso, FDataEnvio;
  Decimal FValorDivida;
  static constexpr const char* kNomeTipo = "AssociadoSPCNacional";
  static const Tabela<AssociadoSPCNacional>& Descricao();
};

struct DadoRelacionadoTelefoneConsultadoChequeNacional {
  // An empty optional means no phone at all, which differs from a Telefone present with its
  // default contents. Check it before use.
  std::optional<Telefone> FTelefone;
  int64_t FCPFCNPJPessoa = 0;
  CPFCNPJEnum FTipoCpfCnpj = CPFCNPJEnum::NaoInformado;
  std::string FNome;
  // Held as a number, so leading zeros are lost: 01234-567 becomes 1234567. Pad to eight digits
  // when showing it.
  int32_t FCEP = 0;
  std::string FEndereco, FBairro, FCidade, FEstado;
  static constexpr const char* kNomeTipo = "DadoRelacionadoTelefoneConsultadoChequeNacional";
  static const Tabela<DadoRelacionadoTelefoneConsultadoChequeNacional>& Descricao();
};

// Serves as a message and as the base of the two header structs. It has no virtual functions, so a
// header copied into a CpfCnpjPessoa by value keeps just these four fields.
struct CpfCnpjPessoa {
  int64_t FCPFCNPJPessoa = 0;
  // Needed to show the number correctly. As an integer it has lost its leading zeros, and the kind
  // decides whether to pad to 11 digits for a CPF or 14 for a CNPJ.
  CPFCNPJEnum FTipoCpfCnpj = CPFCNPJEnum::NaoInformado;
  std::string FNomePessoa, FDataNascimento;
  static constexpr const char* kNomeTipo = "CpfCnpjPessoa";
  static const Tabela<CpfCnpjPessoa>& Descricao();
};

struct InformacaoComplementarChequeNacional {
  std::string FTextoInformacaoComplementar;
  static constexpr const char* kNomeTipo = "InformacaoComplementarChequeNacional";
  static const Tabela<InformacaoComplementarChequeNacional>& Descricao();
};

struct SustadoChequeNacional {
  std::optional<MotivoDevolucao> FMotivoDevolucao;
  TipoInformacaoEnum FTipoInformacao = TipoInformacaoEnum::NaoInformado;
  int32_t FBanco = 0, FAgencia = 0;
  // A string, unlike the bank and branch numbers before it, so zeros and any check character stay
  // as they came.
  std::string FContaCorrente;
  // Nothing in the struct keeps the first number at or below the last, and both are 0 until
  // filled. Code that loops from one to the other has to check the order itself.
  int64_t FChequeInicial = 0, FChequeFinal = 0;
  std::string FDataOcorrencia;
  Decimal FValor;
  std::string FNomeAssociadoInformante;
  int64_t FCPFCNPJPessoa = 0;
  CPFCNPJEnum FTipoCpfCnpj = CPFCNPJEnum::NaoInformado;
  static constexpr const char* kNomeTipo = "SustadoChequeNacional";
  static const Tabela<SustadoChequeNacional>& Descricao();
};

// Declares its own kNomeTipo and Descricao, which hide those of CpfCnpjPessoa. Without them the
// inherited ones would be used, and the struct would be described as a CpfCnpjPessoa with four
// fields. Static members are chosen by static type, so a call through a base type gets the base
// table.
struct HeaderConsultaChequeNacional : CpfCnpjPessoa {
  DespachoRetornoChequeEnum FDespachoRetorno = DespachoRetornoChequeEnum::NadaConsta;
  std::string FMensagemErro;
  std::vector<SustadoChequeNacional> FSustados;
  std::vector<InformacaoComplementarChequeNacional> FInfoComplementares;
  static constexpr const char* kNomeTipo = "HeaderConsultaChequeNacional";
  static const Tabela<HeaderConsultaChequeNacional>& Descricao();
};

struct ChequeSPCNacional {
  // Starts at NadaConsta, so a block that was created but never filled looks the same as a real
  // "nothing found" answer.
  StatusConsultaEnum FStatus = StatusConsultaEnum::NadaConsta;
  std::vector<HeaderConsultaChequeNacional> FRegistros;
  std::vector<DadoRelacionadoTelefoneConsultadoChequeNacional> FConfirmacaoTelefone;
  static constexpr const char* kNomeTipo = "ChequeSPCNacional";
  static const Tabela<ChequeSPCNacional>& Descricao();
};

struct PassagemSPCNacional {
  std::string FCidade, FEstado, FNomeAssociado, FDataConsulta;
  static constexpr const char* kNomeTipo = "PassagemSPCNacional";
  static const Tabela<PassagemSPCNacional>& Descricao();
};

struct CreditoSPCNacional {
  StatusConsultaEnum FStatus = StatusConsultaEnum::NadaConsta;
  // The name FRegistros recurs with other types: debts here, person headers in ChequeSPCNacional
  // and legal records in PessoaJuridicaSPCNacional.
  std::vector<AssociadoSPCNacional> FRegistros;
  std::vector<AlertaSPCNacional> FAlertas;
  std::vector<PassagemSPCNacional> FPassagens;
  static constexpr const char* kNomeTipo = "CreditoSPCNacional";
  static const Tabela<CreditoSPCNacional>& Descricao();
};

struct HeaderConsultaSPCNacional : CpfCnpjPessoa {
  // Two states, with no value for a failed query; the cheque header uses a different enum that has
  // one.
  DespachoRetornoEnum FDespachoRetorno = DespachoRetornoEnum::SemInformacao;
  static constexpr const char* kNomeTipo = "HeaderConsultaSPCNacional";
  static const Tabela<HeaderConsultaSPCNacional>& Descricao();
};

struct JNInformacaoAcaoJuridicaUltimoTituloProtestadoOutros {
  TipoInformacaoJuridicaEnum FTipoInformacao = TipoInformacaoJuridicaEnum::Nenhuma;
  int32_t FQuantidade = 0;
  // Dates in this family are strings and nothing here parses them. Empty is the unfilled state,
  // and comparing two of them compares text, not time.
  std::string FData, FCidade;
  int32_t FCodigoCidadeReceitaFederal = 0;
  std::string FUF;
  int32_t FVara = 0;
  // Nenhuma is the initial value, so an amount may come without a currency. Check this before
  // treating FValor as Real.
  TipoMoedaEnum FMoeda = TipoMoedaEnum::Nenhuma;
  Decimal FValor;
  int32_t FNumeroCartorio = 0;
  std::string FNome;
  static constexpr const char* kNomeTipo = "JNInformacaoAcaoJuridicaUltimoTituloProtestadoOutros";
  static const Tabela<JNInformacaoAcaoJuridicaUltimoTituloProtestadoOutros>& Descricao();
};

struct JNInformacaoCadastralEnderecamento {
  int64_t FNumeroCNPJConsultado = 0;
  std::string FDataConsulta, FRazaoSocial, FDataFundacaoEmpresa, FTipoEndereco, FEndereco;
  int32_t FNumero = 0;
  std::string FComplemento;
  int32_t FCEP = 0;
  std::string FCidade;
  int32_t FCodigoCidadeReceitaFederal = 0;
  std::string FUF;
  static constexpr const char* kNomeTipo = "JNInformacaoCadastralEnderecamento";
  static const Tabela<JNInformacaoCadastralEnderecamento>& Descricao();
};

struct JNInformacaoSocioAdministrador {
  int32_t FTipoSocioAdministrador = 0;
  // Two separate numbers, each 0 until filled. No field says which of them applies, so code has to
  // look at both, or at FTipoSocioAdministrador.
  int64_t FCPFSocioAdministrador = 0, FCNPJSocioAdministrador = 0;
  std::string FRazaoSocialNome;
  TipoRelacionamentoEnum FTipoRelacionamento = TipoRelacionamentoEnum::Nenhum;
  Decimal FParticipacao;
  std::string FCargo, FDataEntrada, FDataSaida;
  static constexpr const char* kNomeTipo = "JNInformacaoSocioAdministrador";
  static const Tabela<JNInformacaoSocioAdministrador>& Descricao();
};

struct JNProtestoPessoaFisicaInformacaoChequeSemFundos {
  std::string FDataUltimaAtualizacao;
  int32_t FQuantidade = 0;
  // The bank is text here, while SustadoChequeNacional keeps FBanco as an int32_t. Comparing the
  // two needs a conversion.
  std::string FDataUltimoChequeSemFundos, FBancoUltimoChequeSemFundos;
  int32_t FAgenciaUltimoChequeSemFundos = 0;
  std::string FNomeUltimoChequeSemFundos;
  static constexpr const char* kNomeTipo = "JNProtestoPessoaFisicaInformacaoChequeSemFundos";
  static const Tabela<JNProtestoPessoaFisicaInformacaoChequeSemFundos>& Descricao();
};

struct JNProtestoPessoaFisicaInformacaoParticipacaoOutraEmpresa {
  int64_t FCNPJ = 0;
  std::string FRazaoSocial;
  TipoRelacionamentoEnum FTipoRelacionamento = TipoRelacionamentoEnum::Nenhum;
  Decimal FParticipacao;
  std::string FCargo, FDataEntrada, FDataSaida, FNome;
  static constexpr const char* kNomeTipo = "JNProtestoPessoaFisicaInformacaoParticipacaoOutraEmpresa";
  static const Tabela<JNProtestoPessoaFisicaInformacaoParticipacaoOutraEmpresa>& Descricao();
};

struct JNProtestoPessoaFisicaInformacaoProtesto {
  int32_t FQuantidadeProtestosAcumulados = 0;
  // One currency for the three amounts below; they have no currency field of their own.
  TipoMoedaEnum FMoedaProtestos = TipoMoedaEnum::Nenhuma;
  Decimal FValorProtestosAcumulados;
  std::string FDataPrimeiroProtesto;
  Decimal FValorPrimeiroProtesto;
  std::string FDataMaiorProtesto;
  Decimal FValorMaiorProtesto;
  static constexpr const char* kNomeTipo = "JNProtestoPessoaFisicaInformacaoProtesto";
  static const Tabela<JNProtestoPessoaFisicaInformacaoProtesto>& Descricao();
};

struct ProtestoPessoaFisicaInformacaoPessoaFisica {
  int64_t FCPFConsultado = 0;
  std::string FDataHoraConsulta;
  static constexpr const char* kNomeTipo = "ProtestoPessoaFisicaInformacaoPessoaFisica";
  static const Tabela<ProtestoPessoaFisicaInformacaoPessoaFisica>& Descricao();
};

struct ProtestoPessoaFisicaTituloVencidoNaoPago {
  int32_t FQuantidadeTitulos = 0;
  std::string FData, FRazaoSocial;
  TipoMoedaEnum FMoeda = TipoMoedaEnum::Nenhuma;
  Decimal FValor;
  std::string FContrato;
  static constexpr const char* kNomeTipo = "ProtestoPessoaFisicaTituloVencidoNaoPago";
  static const Tabela<ProtestoPessoaFisicaTituloVencidoNaoPago>& Descricao();
};

struct PessoaFisicaSPCNacional {
  StatusConsultaEnum FStatus = StatusConsultaEnum::NadaConsta;
  // A vector, although the element holds just a CPF and a query time. It can be empty or have
  // several entries, so do not read the first one unchecked.
  std::vector<ProtestoPessoaFisicaInformacaoPessoaFisica> FDadosPessoa;
  std::vector<JNProtestoPessoaFisicaInformacaoParticipacaoOutraEmpresa> FParticipacoes;
  std::vector<JNProtestoPessoaFisicaInformacaoProtesto> FResumoProtestos;
  std::vector<JNInformacaoAcaoJuridicaUltimoTituloProtestadoOutros> FProtestos;
  std::vector<JNProtestoPessoaFisicaInformacaoChequeSemFundos> FChequesSemFundos;
  std::vector<ProtestoPessoaFisicaTituloVencidoNaoPago> FTitulosVencidos;
  // From here on single-valued parts are optionals: absent differs from present but empty. The
  // vectors make no such difference, as an empty list is their only "nothing" state.
  std::optional<ACSPPFAcoesCiveis> FAcoesCiveis;
  std::optional<ACSPPFRelacaoNomes> FRelacaoNomes;
  std::optional<ACSPPFNomeDocumento> FNomeDocumento;
  std::optional<ACSPPFConjugeNaturalidade> FConjugeNaturalidade;
  std::optional<ACSPPFTotaisSCPC> FTotaisSCPC;
  std::optional<ACSPPFDebitos> FDebitos;
  std::optional<ACSPPFTitulosProtestados> FTitulosProtestados;
  std::optional<ACSPPFConsultasAnteriores> FConsultasAnteriores;
  std::optional<ACSPPFSinteseCadastral> FSinteseCadastral;
  std::vector<ACSPPFParticipacaoEmpresa> FParticipacoesEmpresas;
  std::vector<ACSPPFParticipacaoEmpresaInfoComplementar> FParticipacoesEmpresasInfoComplementares;
  std::string FMensagemErro;
  static constexpr const char* kNomeTipo = "PessoaFisicaSPCNacional";
  static const Tabela<PessoaFisicaSPCNacional>& Descricao();
};

// Shares four JN types with the person block, even those named PessoaFisica, so changes to them
// reach both.
struct PessoaJuridicaSPCNacional {
  StatusConsultaEnum FStatus = StatusConsultaEnum::NadaConsta;
  std::vector<JNInformacaoCadastralEnderecamento> FEnderecos;
  std::vector<JNInformacaoSocioAdministrador> FSocios;
  std::vector<JNProtestoPessoaFisicaInformacaoParticipacaoOutraEmpresa> FParticipacoes;
  std::vector<JNProtestoPessoaFisicaInformacaoProtesto> FResumoProtestos;
  // The same element type that PessoaFisicaSPCNacional calls FProtestos.
  std::vector<JNInformacaoAcaoJuridicaUltimoTituloProtestadoOutros> FRegistros;
  std::vector<JNProtestoPessoaFisicaInformacaoChequeSemFundos> FChequesSemFundos;
  std::optional<ACSPPJAcoesCiveis> FAcoesCiveis;
  std::optional<ACSPPJSinteseInformacaoCadastral> FSinteseInformacoesCadastrais;
  std::vector<ACSPPJDevolucoesInformadasUsuario> FDevolucoesInformadasUsuario;
  std::optional<ACSPPJScore> FScore;
  std::optional<ACSPPJSegmento> FSegmento;
  std::optional<ACSPPJInformacaoCadastral> FInformacoesCadastrais;
  std::vector<ACSPPJAntecessora> FAntecessoras;
  std::vector<ACSPPJEmpresaConsultadaParticipante> FEmpresasConsultadasParticipantes;
  std::vector<ACSPPJRelacaoParticipantes> FRelacoesParticipantes;
  std::vector<ACSPPJRamosAtividade> FRamosAtividade;
  std::vector<ACSPPJAnaliseSetorial> FAnaliseSetoriais;
  std::vector<ACSPPJOutrosParticipantes> FOutrosParticipantes;
  std::vector<ACSPPJRestricao> FRestricoes;
  std::optional<ACSPPJFalenciaRecuperacaoJudicial> FFalenciaRecuperacaoJudicial;
  std::optional<ACSPPJTitulosProtestados> FTitulosProtestados;
  std::optional<ACSPPJRegistrosDebitos> FRegistrosDebitos;
  std::optional<ACSPPJUltimasConsultas> FUltimasConsultas;
  std::vector<ACSPPJParticipanteSintetico> FParticipantesSintetico;
  std::vector<ACSPPJInformacaoComplementar> FInformacoesComplementares;
  std::string FMensagemErro;
  static constexpr const char* kNomeTipo = "PessoaJuridicaSPCNacional";
  static const Tabela<PessoaJuridicaSPCNacional>& Descricao();
};

struct TraillerConsultaSPCNacional {
  // FCodigoErro is 0 before anything is filled, so 0 alone does not prove that a trailer was
  // received. The optional in SPCNacional shows that.
  int32_t FTotalRegistros = 0, FTotalPassagens = 0, FCodigoErro = 0;
  std::string FMensagemErro;
  static constexpr const char* kNomeTipo = "TraillerConsultaSPCNacional";
  static const Tabela<TraillerConsultaSPCNacional>& Descricao();
};

// Every part is optional and independent. Nothing in the type makes company and person exclude
// each other or ties a result block to the header, so test each member before reading it.
struct SPCNacional {
  std::optional<HeaderConsultaSPCNacional> FHeaderConsulta;
  std::optional<CreditoSPCNacional> FCredito;
  std::optional<ChequeSPCNacional> FCheque;
  std::optional<PessoaJuridicaSPCNacional> FPessoaJuridica;
  std::optional<PessoaFisicaSPCNacional> FPessoaFisica;
  std::optional<TraillerConsultaSPCNacional> FTraillerConsulta;
  static constexpr const char* kNomeTipo = "SPCNacional";
  static const Tabela<SPCNacional>& Descricao();
};

}  // namespace zandrino::scpc
