/*
 * Declares the data structs of the ACSPPF report: small item types and the summary types that hold
 * them in vectors. Each is a plain value with public fields, a type name and a static Descricao()
 * that returns its field table. Members stand in the same order as the table entries, which makes
 * the two easy to compare; the table, not this order, is what Descricao() exposes. Totals are
 * stored fields, and no struct keeps them in step with its list. Item types are declared before
 * the types that contain them.
 */
#pragma once
// The CDL message types of the ACSP report on people (ACSPPF), each with its
// table in wire order.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bureaus/scpc/familia_cdl_enums.h"

namespace zandrino::scpc {

using soap::Decimal;
using soap::Tabela;

struct ACSPPFItemAcaoCivelOutrosEstados {
  std::string FVara, FAcao, FDataDistribuicao, FPraca, FUF;
  static constexpr const char* kNomeTipo = "ACSPPFItemAcaoCivelOutrosEstados";
  static const Tabela<ACSPPFItemAcaoCivelOutrosEstados>& Descricao();
};

struct ACSPPFItemAcaoCivelSaoPaulo {
  std::string FRazaoSocial;
  // An enum with NaoInformado as its start value, so an unset type can be told from the named
  // document types. The other structs here that have this field keep it as a string.
  TipoDocumentoEnum FTipoDocumento = TipoDocumentoEnum::NaoInformado;
  std::string FNumeroDocumento, FDocumento, FForo, FVara;
  // Integers, so a process number written as 000123 is held as 123, and anything above 2147483647
  // does not fit.
  int32_t FNumeroProcesso = 0, FAnoProcesso = 0;
  std::string FDataDistribuicao, FAutorProcesso, FDescricaoAcaoCivel, FObservacao;
  static constexpr const char* kNomeTipo = "ACSPPFItemAcaoCivelSaoPaulo";
  static const Tabela<ACSPPFItemAcaoCivelSaoPaulo>& Descricao();
};

struct ACSPPFAcoesCiveis {
  int32_t FQtdAcaoCivel = 0;
  std::string FDataInicial, FDataFinal;
  // Two lists because the item types differ: the São Paulo items have party and process fields
  // that the other states' items lack. Code that shows all actions must go through both.
  std::vector<ACSPPFItemAcaoCivelSaoPaulo> FItensSaoPaulo;
  std::vector<ACSPPFItemAcaoCivelOutrosEstados> FItensOutrosEstados;
  static constexpr const char* kNomeTipo = "ACSPPFAcoesCiveis";
  static const Tabela<ACSPPFAcoesCiveis>& Descricao();
};

struct ACSPPFConjugeNaturalidade {
  std::string FNomeConjuge, FNaturalidade, FUF;
  static constexpr const char* kNomeTipo = "ACSPPFConjugeNaturalidade";
  static const Tabela<ACSPPFConjugeNaturalidade>& Descricao();
};

struct ACSPPFItemConsultaAnterior {
  std::string FTipoDocumento;
  // 64 bits are needed for numbers of eleven digits or more. Zero is the starting value and so
  // cannot be told from an unset field.
  int64_t FNumeroDocumento = 0;
  std::string FTipoOcorrencia, FData, FMoeda;
  Decimal FValor;
  std::string FInformante;
  static constexpr const char* kNomeTipo = "ACSPPFItemConsultaAnterior";
  static const Tabela<ACSPPFItemConsultaAnterior>& Descricao();
};

struct ACSPPFConsultasAnteriores {
  std::string FTipoDocumento;
  int64_t FNumeroDocumento = 0;
  int32_t FTotalConsultas = 0;
  std::string FCompetenciaInicial, FCompetenciaFinal;
  // The three monthly totals are fixed fields, not an array. Each belongs with the label declared
  // right after it, and FTotalConsultas is not computed from them.
  int32_t FTotalUltimoMes = 0;
  std::string FUltimoMes;
  int32_t FTotalPenultimoMes = 0;
  std::string FPenultimoMes;
  int32_t FTotalAntepenultimoMes = 0;
  std::string FAntepenultimoMes;
  std::vector<ACSPPFItemConsultaAnterior> FConsultasAnteriores;
  static constexpr const char* kNomeTipo = "ACSPPFConsultasAnteriores";
  static const Tabela<ACSPPFConsultasAnteriores>& Descricao();
};

struct ACSPPFItemDebito {
  std::string FTipoOcorrencia, FContrato, FDataOcorrencia, FDataDisponibilizacao, FMoeda;
  // The currency is a separate string, so do not add values from several items without comparing
  // FMoeda first.
  Decimal FValor;
  std::string FSituacao, FInformante, FInformadoConsulente, FCidade, FUF, FCondicao;
  static constexpr const char* kNomeTipo = "ACSPPFItemDebito";
  static const Tabela<ACSPPFItemDebito>& Descricao();
};

struct ACSPPFDebitos {
  // Debts as debtor and as guarantor are counted apart; FValorAcumulado is a single value and does
  // not say how it splits between them.
  int32_t FTotalDebitosDevedor = 0, FTotalDebitosAvalista = 0;
  Decimal FValorAcumulado;
  std::string FDataPrimeiroDebito;
  Decimal FValorPrimeiroDebito;
  std::string FDataMaiorDebito;
  Decimal FValorMaiorDebito;
  std::vector<ACSPPFItemDebito> FItensDebitos;
  static constexpr const char* kNomeTipo = "ACSPPFDebitos";
  static const Tabela<ACSPPFDebitos>& Descricao();
};

struct ACSPPFInformacaoComplementar {
  std::string FTexto, FOrigem, FUF, FTipo;
  static constexpr const char* kNomeTipo = "ACSPPFInformacaoComplementar";
  static const Tabela<ACSPPFInformacaoComplementar>& Descricao();
};

struct ACSPPFItemRelacaoNomes {
  std::string FNome, FDataNascimento, FDocumento1, FDocumento2;
  static constexpr const char* kNomeTipo = "ACSPPFItemRelacaoNomes";
  static const Tabela<ACSPPFItemRelacaoNomes>& Descricao();
};

struct ACSPPFItemTituloProtestado {
  std::string FCartorio, FDataOcorrencia, FMoeda;
  Decimal FValor;
  std::string FPraca, FUF, FTipoOcorrencia, FContrato, FDataDisponibilizacao, FSituacao, FInformante;
  std::string FInformadoConsulente, FCidade, FCondicao;
  static constexpr const char* kNomeTipo = "ACSPPFItemTituloProtestado";
  static const Tabela<ACSPPFItemTituloProtestado>& Descricao();
};

struct ACSPPFNomeDocumento {
  std::string FNome, FDataNascimento, FTipoDocumento;
  int64_t FNumeroDocumento = 0;
  std::string FDocumento1, FDocumento2;
  static constexpr const char* kNomeTipo = "ACSPPFNomeDocumento";
  static const Tabela<ACSPPFNomeDocumento>& Descricao();
};

struct ACSPPFParticipacaoEmpresa {
  std::string FDocumento, FRazaoSocial;
  static constexpr const char* kNomeTipo = "ACSPPFParticipacaoEmpresa";
  static const Tabela<ACSPPFParticipacaoEmpresa>& Descricao();
};

struct ACSPPFParticipacaoEmpresaInfoComplementar {
  int32_t FQuantidade = 0;
  std::string FTexto;
  static constexpr const char* kNomeTipo = "ACSPPFParticipacaoEmpresaInfoComplementar";
  static const Tabela<ACSPPFParticipacaoEmpresaInfoComplementar>& Descricao();
};

struct ACSPPFRelacaoNomes {
  std::string FNome, FDataNascimento;
  // Stored as received and not tied to FItens. Loop over FItens.size() rather than this number,
  // which might be 4 while the list holds fewer.
  int32_t FTotalNomes = 0;
  std::vector<ACSPPFItemRelacaoNomes> FItens;
  static constexpr const char* kNomeTipo = "ACSPPFRelacaoNomes";
  static const Tabela<ACSPPFRelacaoNomes>& Descricao();
};

struct ACSPPFSinteseCadastral {
  std::string FNome;
  int64_t FCPF = 0;
  std::string FDataNascimento, FNomeMae;
  // A number here, so comparing it with a text form of the same document needs a conversion that
  // ignores leading zeros.
  int64_t FTituloEleitor = 0;
  static constexpr const char* kNomeTipo = "ACSPPFSinteseCadastral";
  static const Tabela<ACSPPFSinteseCadastral>& Descricao();
};

struct ACSPPFTitulosProtestados {
  int32_t FQuantidadeTitulos = 0;
  // Each amount has its own currency string, so the currencies may differ within one summary.
  // Check them before comparing, say, FValorMenor with FValorMaior.
  std::string FMoedaValorAcumulado;
  Decimal FValorAcumulado;
  std::string FDataValorMenor, FMoedaValorMenor;
  Decimal FValorMenor;
  std::string FMoedaValorMedio;
  Decimal FValorMedio;
  std::string FDataValorMaior, FMoedaValorMaior;
  Decimal FValorMaior;
  std::string FDataInicial, FDataFinal, FDataPrimeiroTitulo, FMoedaPrimeiroTitulo;
  Decimal FValorPrimeiroTitulo;
  std::string FDataUltimoTitulo, FMoedaUltimoTitulo;
  Decimal FValorUltimoTitulo;
  std::vector<ACSPPFItemTituloProtestado> FTitulos;
  static constexpr const char* kNomeTipo = "ACSPPFTitulosProtestados";
  static const Tabela<ACSPPFTitulosProtestados>& Descricao();
};

struct ACSPPFTotaisSCPC {
  int32_t FTotalDebitosComprador = 0, FTotalDebitosAvalista = 0;
  // The first field is text, not a bool. Testing whether it is empty is not the same as reading
  // its answer: a string such as "N" is not empty.
  std::string FExisteInformacoesComplementares, FUF, FTipo;
  std::vector<ACSPPFInformacaoComplementar> FInformacoesComplementares;
  static constexpr const char* kNomeTipo = "ACSPPFTotaisSCPC";
  static const Tabela<ACSPPFTotaisSCPC>& Descricao();
};

}  // namespace zandrino::scpc
