/*
 * Holds the data of the company report as plain structs with public fields, which are filled and
 * read directly. Each struct offers the same two static members, kNomeTipo and Descricao(), so
 * generic code can handle them all alike; the tables themselves are built in the .cpp. Item
 * structs stand before the containers that hold them in vectors, because a type must be declared
 * before it is named. The enums, Decimal and Tabela arrive through the included pf header.
 */
#pragma once
// The CDL message types of the ACSP report on companies (ACSPPJ), each with its
// table in wire order.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bureaus/scpc/familia_cdl_acsp_pf.h"

namespace zandrino::scpc {

using soap::Decimal;
using soap::Tabela;

struct ACSPPJItemAcaoCivelOutrosEstados {
  // Strings start empty, so a field nobody filled looks the same as one filled with an empty text.
  std::string FVara, FAcao, FDataDistribuicao, FPraca, FUF;
  // The literal repeats the struct name by hand; renaming the struct does not update it.
  static constexpr const char* kNomeTipo = "ACSPPJItemAcaoCivelOutrosEstados";
  // Static, so the table can be had without an object. A field added to the struct stays out of
  // the table until the .cpp gets a matching Elemento call.
  static const Tabela<ACSPPJItemAcaoCivelOutrosEstados>& Descricao();
};

struct ACSPPJItemAcaoCivelSaoPaulo {
  std::string FRazaoSocial;
  // The initialiser matters: without it, a default-initialised object would hold an indeterminate
  // enum value. NaoInformado makes the unset state explicit.
  TipoDocumentoEnum FTipoDocumento = TipoDocumentoEnum::NaoInformado;
  std::string FNumeroDocumento, FDocumento, FForo, FVara;
  // Numbers keep no leading zeros, and int32_t ends at 2,147,483,647: any nine-digit case number
  // fits, a ten-digit one only up to that limit. Zero also stands for a value that was not set.
  int32_t FNumeroProcesso = 0, FAnoProcesso = 0;
  std::string FDataDistribuicao, FAutorProcesso, FDescricaoAcaoCivel, FObservacao;
  static constexpr const char* kNomeTipo = "ACSPPJItemAcaoCivelSaoPaulo";
  static const Tabela<ACSPPJItemAcaoCivelSaoPaulo>& Descricao();
};

struct ACSPPJAcoesCiveis {
  int32_t FQtdAcaoCivel = 0;
  std::string FDataInicial, FDataFinal;
  // Suits are split over two vectors of different types, so a full listing has to walk both. The
  // vectors own their items by value, and an empty one means that no item was stored.
  std::vector<ACSPPJItemAcaoCivelSaoPaulo> FItensSaoPaulo;
  std::vector<ACSPPJItemAcaoCivelOutrosEstados> FItensOutrosEstados;
  static constexpr const char* kNomeTipo = "ACSPPJAcoesCiveis";
  static const Tabela<ACSPPJAcoesCiveis>& Descricao();
};

struct ACSPPJAnaliseSetorial {
  std::string FMensagem;
  static constexpr const char* kNomeTipo = "ACSPPJAnaliseSetorial";
  static const Tabela<ACSPPJAnaliseSetorial>& Descricao();
};

struct ACSPPJAntecessora {
  std::string FDescricaoAntecessora, FDataAntecessora;
  static constexpr const char* kNomeTipo = "ACSPPJAntecessora";
  static const Tabela<ACSPPJAntecessora>& Descricao();
};

struct ACSPPJDevolucoesInformadasUsuario {
  TipoDocumentoEnum FTipoDocumento = TipoDocumentoEnum::NaoInformado;
  std::string FNumeroDocumento;
  // Bank and branch are numbers, so a branch written 0123 is held as 123 and must be padded again
  // for display. The account number below is a string and keeps zeros and separators.
  int32_t FNumeroBanco = 0, FNumeroAgencia = 0;
  std::string FNumeroContaCorrente;
  int32_t FChequeInicial = 0, FChequeFinal = 0;
  std::string FMotivoDevolucao, FCodigoAlinea, FDataOcorrencia, FDataRegistro, FMoeda;
  // No initialiser is given, so the starting value is whatever Decimal's default constructor
  // produces.
  Decimal FValor;
  int32_t FCodigoInformante = 0;
  std::string FInformante, FCidade, FUF;
  static constexpr const char* kNomeTipo = "ACSPPJDevolucoesInformadasUsuario";
  static const Tabela<ACSPPJDevolucoesInformadasUsuario>& Descricao();
};

struct ACSPPJRestricaoEmpresaConsultada {
  // FValor is text here and not a Decimal, and FTipoValor goes with it.
  std::string FDescricao, FValor, FTipoValor;
  static constexpr const char* kNomeTipo = "ACSPPJRestricaoEmpresaConsultada";
  static const Tabela<ACSPPJRestricaoEmpresaConsultada>& Descricao();
};

struct ACSPPJEmpresaConsultadaParticipante {
  // A CNPJ has 14 digits, far beyond int32_t, hence the 64 bits. Leading zeros are lost:
  // 01234567000195 is held as 1234567000195, so pad to 14 digits before showing it or comparing it
  // with text.
  int64_t FCNPJ = 0;
  std::string FNumeroNIRE, FRazaoSocial, FTipoMoedaParticipante;
  Decimal FValorParticipacao;
  // A new object already says ConstaRestricao, so this value alone does not prove that the field
  // was filled. Set it explicitly when building a participant by hand.
  ObservacaoRelacaoParticipantesEnum FObservacao = ObservacaoRelacaoParticipantesEnum::ConstaRestricao;
  std::vector<ACSPPJRestricaoEmpresaConsultada> FRestricaoEmpresaConsultadas;
  static constexpr const char* kNomeTipo = "ACSPPJEmpresaConsultadaParticipante";
  static const Tabela<ACSPPJEmpresaConsultadaParticipante>& Descricao();
};

struct ACSPPJItemFalenciaRecuperacaoJudicial {
  std::string FTipoOcorrencia, FCartorio, FDataOcorrencia, FTipoDocumento, FPraca, FUF, FNumeroProcesso;
  std::string FRequerente;
  static constexpr const char* kNomeTipo = "ACSPPJItemFalenciaRecuperacaoJudicial";
  static const Tabela<ACSPPJItemFalenciaRecuperacaoJudicial>& Descricao();
};

struct ACSPPJItemTotaisFalenciaRecuperacaoJudicial {
  std::string FDescricao, FValor;
  static constexpr const char* kNomeTipo = "ACSPPJItemTotaisFalenciaRecuperacaoJudicial";
  static const Tabela<ACSPPJItemTotaisFalenciaRecuperacaoJudicial>& Descricao();
};

struct ACSPPJFalenciaRecuperacaoJudicial {
  // Both members are lists, and either can be empty without the other being so.
  std::vector<ACSPPJItemTotaisFalenciaRecuperacaoJudicial> FTotaisFalenciaRecuperacaoJudicial;
  std::vector<ACSPPJItemFalenciaRecuperacaoJudicial> FItens;
  static constexpr const char* kNomeTipo = "ACSPPJFalenciaRecuperacaoJudicial";
  static const Tabela<ACSPPJFalenciaRecuperacaoJudicial>& Descricao();
};

struct ACSPPJInformacaoCadastral {
  int64_t FCNPJ = 0;
  std::string FNumeroNIRE, FRazaoSocial, FNomeFantasia;
  CondicaoDocumentoEnum FCondicaoDocumento = CondicaoDocumentoEnum::NaoInformado;
  std::string FDataFundacao, FInscricaoEstadual;
  // The default is IsentaIE and not a "not informed" value as in FCondicaoDocumento above, so an
  // unset object cannot be told from one that was set to IsentaIE.
  SituacaoInscricaoEstadualEnum FSituacaoInscricaoEstadual = SituacaoInscricaoEstadualEnum::IsentaIE;
  std::string FMoedaCapitalSocialInicial;
  Decimal FValorCapitalSocialInicial;
  std::string FOrgaoRegistroInicial, FDataRegistro, FMoedaCapitalSocialAtual;
  Decimal FCapitalSocialAtual;
  std::string FOrgaoRegistroAtual, FDataAlteracao;
  int32_t FQuantidadeFiliais = 0;
  std::string FEndereco, FBairro, FCEP, FCidade, FUF, FNumeroTelefone1, FNumeroTelefone2, FNumeroFax;
  // Zero is the unset value of both codes. The description below is stored separately and is not
  // looked up from the code.
  int32_t FCodigoIBGE = 0, FCodigoNaturezaJuridica = 0;
  std::string FDescricaoNaturezaJuridica;
  static constexpr const char* kNomeTipo = "ACSPPJInformacaoCadastral";
  static const Tabela<ACSPPJInformacaoCadastral>& Descricao();
};

struct ACSPPJInformacaoComplementar {
  // Starts as CadastroDocumento, so set the kind together with the message, or the text ends up
  // under that default.
  InformacaoComplementarEnum FInformacaoComplementar = InformacaoComplementarEnum::CadastroDocumento;
  std::string FMensagem;
  static constexpr const char* kNomeTipo = "ACSPPJInformacaoComplementar";
  static const Tabela<ACSPPJInformacaoComplementar>& Descricao();
};

struct ACSPPJItemRegistroDebito {
  // Due date and distribution date are separate strings; comparing them as dates needs parsing
  // first.
  std::string FTipo, FInformante, FContrato, FDataVencimento, FDataDistribuicao, FCidade, FUF, FMoeda;
  Decimal FValor;
  static constexpr const char* kNomeTipo = "ACSPPJItemRegistroDebito";
  static const Tabela<ACSPPJItemRegistroDebito>& Descricao();
};

struct ACSPPJItemTituloProtestado {
  std::string FCartorio, FDataOcorrencia, FTipoDocumento, FMoeda;
  Decimal FValor;
  std::string FPraca, FUF, FNomeCredor;
  static constexpr const char* kNomeTipo = "ACSPPJItemTituloProtestado";
  static const Tabela<ACSPPJItemTituloProtestado>& Descricao();
};

struct ACSPPJItemUltimaConsulta {
  std::string FDataOcorrencia, FInformante;
  TipoDocumentoEnum FTipoDocumento = TipoDocumentoEnum::NaoInformado;
  std::string FNumeroDocumento;
  static constexpr const char* kNomeTipo = "ACSPPJItemUltimaConsulta";
  static const Tabela<ACSPPJItemUltimaConsulta>& Descricao();
};

struct ACSPPJRestricaoOutrosParticipantes {
  std::string FDescricao, FValor, FTipoValor;
  static constexpr const char* kNomeTipo = "ACSPPJRestricaoOutrosParticipantes";
  static const Tabela<ACSPPJRestricaoOutrosParticipantes>& Descricao();
};

struct ACSPPJOutrosParticipantes {
  int64_t FCNPJ = 0;
  std::string FNumeroNIRE, FRazaoSocial, FTipoMoedaParticipante;
  Decimal FValorParticipacao;
  ObservacaoRelacaoParticipantesEnum FObservacao = ObservacaoRelacaoParticipantesEnum::ConstaRestricao;
  // The item type differs from the one in ACSPPJEmpresaConsultadaParticipante although its fields
  // are the same, so the two vectors cannot be assigned to each other.
  std::vector<ACSPPJRestricaoOutrosParticipantes> FRestricaoOutrosParticipantes;
  static constexpr const char* kNomeTipo = "ACSPPJOutrosParticipantes";
  static const Tabela<ACSPPJOutrosParticipantes>& Descricao();
};

struct ACSPPJParticipanteSintetico {
  std::string FNomeParticipante;
  TipoDocumentoEnum FTipoDocumento = TipoDocumentoEnum::NaoInformado;
  std::string FDocumento;
  ObservacaoRelacaoParticipantesEnum FObservacao = ObservacaoRelacaoParticipantesEnum::ConstaRestricao;
  static constexpr const char* kNomeTipo = "ACSPPJParticipanteSintetico";
  static const Tabela<ACSPPJParticipanteSintetico>& Descricao();
};

struct ACSPPJRamosAtividade {
  int32_t FCodigoRamoAtividade = 0;
  std::string FDescricaoRamoAtividade;
  static constexpr const char* kNomeTipo = "ACSPPJRamosAtividade";
  static const Tabela<ACSPPJRamosAtividade>& Descricao();
};

struct ACSPPJRegistrosDebitos {
  // The count is independent of FItens.size(); adding an item does not change it.
  int32_t FQtdRegistroDebito = 0;
  std::string FMoeda;
  Decimal FValorAcumulado;
  std::string FMoedaValorMenor;
  Decimal FValorMenor;
  std::string FMoedaValorMedio;
  Decimal FValorMedio;
  std::string FMoedaValorMaior;
  Decimal FValorMaior;
  std::string FDataInicial, FDataFinal;
  std::vector<ACSPPJItemRegistroDebito> FItens;
  static constexpr const char* kNomeTipo = "ACSPPJRegistrosDebitos";
  static const Tabela<ACSPPJRegistrosDebitos>& Descricao();
};

struct ACSPPJRestricaoParticipante {
  std::string FDescricao, FValor, FTipoValor;
  static constexpr const char* kNomeTipo = "ACSPPJRestricaoParticipante";
  static const Tabela<ACSPPJRestricaoParticipante>& Descricao();
};

struct ACSPPJRelacaoParticipantes {
  std::string FNomeParticipante;
  TipoDocumentoEnum FTipoDocumento = TipoDocumentoEnum::NaoInformado;
  std::string FDocumento, FDataRegistro, FTipoMoedaParticipante;
  Decimal FValorParticipacao;
  // The mandate has a start and an end, either of which may be empty, so check for that before
  // working out a period.
  std::string FFuncaoParticipante, FDataInicialMandato, FDataFinalMandato, FAssina;
  ObservacaoRelacaoParticipantesEnum FObservacao = ObservacaoRelacaoParticipantesEnum::ConstaRestricao;
  std::vector<ACSPPJRestricaoParticipante> FRestricaoParticipantes;
  static constexpr const char* kNomeTipo = "ACSPPJRelacaoParticipantes";
  static const Tabela<ACSPPJRelacaoParticipantes>& Descricao();
};

struct ACSPPJRestricao {
  std::string FDescricao, FValor, FDataUltimaInclusao;
  static constexpr const char* kNomeTipo = "ACSPPJRestricao";
  static const Tabela<ACSPPJRestricao>& Descricao();
};

struct ACSPPJScore {
  TipoDocumentoEnum FTipoDocumento = TipoDocumentoEnum::NaoInformado;
  // Result and assessment are both text; neither is derived from the other here.
  std::string FNumeroDocumento, FResultadoScore, FDescricaoModelo, FAvaliacao;
  static constexpr const char* kNomeTipo = "ACSPPJScore";
  static const Tabela<ACSPPJScore>& Descricao();
};

struct ACSPPJSegmento {
  std::string FMensagemSegmento;
  static constexpr const char* kNomeTipo = "ACSPPJSegmento";
  static const Tabela<ACSPPJSegmento>& Descricao();
};

struct ACSPPJSinteseInformacaoCadastral {
  // The same 64-bit form as in ACSPPJInformacaoCadastral, so the short and the full record can be
  // matched by comparing the integers directly.
  int64_t FCNPJ = 0;
  std::string FRazaoSocial, FNomeFantasia, FEndereco, FBairro, FCEP;
  CondicaoDocumentoEnum FCondicaoDocumento = CondicaoDocumentoEnum::NaoInformado;
  std::string FDataFundacao, FCidade, FUF, FInscricaoEstadual;
  SituacaoInscricaoEstadualEnum FSituacaoInscricaoEstadual = SituacaoInscricaoEstadualEnum::IsentaIE;
  int32_t FCodigoNaturezaJuridica = 0;
  std::string FDescricaoNaturezaJuridica;
  static constexpr const char* kNomeTipo = "ACSPPJSinteseInformacaoCadastral";
  static const Tabela<ACSPPJSinteseInformacaoCadastral>& Descricao();
};

struct ACSPPJTitulosProtestados {
  int32_t FQtdTituloProtestado = 0;
  std::string FMoeda;
  // Each amount has its own currency string, so check that the currencies agree before comparing
  // the accumulated value with the smallest, average or largest.
  Decimal FValorAcumuladoTituloProtestado;
  std::string FMoedaValorMenor;
  Decimal FValorMenor;
  std::string FMoedaValorMedio;
  Decimal FValorMedio;
  std::string FMoedaValorMaior;
  Decimal FValorMaior;
  std::string FDataInicial, FDataFinal;
  std::vector<ACSPPJItemTituloProtestado> FItens;
  static constexpr const char* kNomeTipo = "ACSPPJTitulosProtestados";
  static const Tabela<ACSPPJTitulosProtestados>& Descricao();
};

struct ACSPPJUltimasConsultas {
  // The months are numbered fields and not an array, so no loop can index them; going through all
  // twelve means naming each field or using the table. Everything starts at 0, so a count of 0 can
  // mean no queries or a month that was never filled.
  int32_t FQtdConsultasAnterior = 0, FPeriodoInicial = 0, FPeriodoFinal = 0, FQtdConsultasMes1 = 0;
  int32_t FCompetenciaConsultas1 = 0, FQtdConsultasMes2 = 0, FCompetenciaConsultas2 = 0;
  int32_t FQtdConsultasMes3 = 0, FCompetenciaConsultas3 = 0, FQtdConsultasMes4 = 0;
  int32_t FCompetenciaConsultas4 = 0, FQtdConsultasMes5 = 0, FCompetenciaConsultas5 = 0;
  int32_t FQtdConsultasMes6 = 0, FCompetenciaConsultas6 = 0, FQtdConsultasMes7 = 0;
  int32_t FCompetenciaConsultas7 = 0, FQtdConsultasMes8 = 0, FCompetenciaConsultas8 = 0;
  int32_t FQtdConsultasMes9 = 0, FCompetenciaConsultas9 = 0, FQtdConsultasMes10 = 0;
  int32_t FCompetenciaConsultas10 = 0, FQtdConsultasMes11 = 0, FCompetenciaConsultas11 = 0;
  int32_t FQtdConsultasMes12 = 0, FCompetenciaConsultas12 = 0;
  // Single queries, kept apart from the monthly counts above; the two are not reconciled here.
  std::vector<ACSPPJItemUltimaConsulta> FItens;
  static constexpr const char* kNomeTipo = "ACSPPJUltimasConsultas";
  static const Tabela<ACSPPJUltimasConsultas>& Descricao();
};

}  // namespace zandrino::scpc
