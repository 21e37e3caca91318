/*
 * Declares the registration records as plain structs with public members, a type name in kNomeTipo
 * and a static field table. RegistroFONAJE can hold a Usuario, which in turn can hold a project,
 * an operator type, a device and a list of CDLs, while CDL and Dispositivo refer back to Usuario
 * through soap::Caixa. That cycle dictates the order of the declarations. Records in std::optional
 * can be absent, but integers start at 0 and text starts empty, so an unset value looks the same
 * as a real 0 or an empty text.
 */
#pragma once
// The CDL provider's own registration records (its CDLs, users, devices), as
// they may travel inside an answer, each with its table in wire order.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bureaus/scpc/familia_cdl_acsp_pj.h"

namespace zandrino::scpc {

using soap::Decimal;
using soap::Tabela;

// CDL and Dispositivo name Usuario before it is defined, and Usuario needs Dispositivo complete
// for its std::optional, so neither order of definition works without this declaration.
struct Usuario;

// The ActiveRecordBaseOf names below are aliases of this one type, so overloads or specialisations
// for two of them would clash. There is no virtual destructor: a record must not be deleted
// through a pointer to this base.
struct ActiveRecordHooksBase {
  static constexpr const char* kNomeTipo = "ActiveRecordHooksBase";
  static const Tabela<ActiveRecordHooksBase>& Descricao();
};

using ActiveRecordBase = ActiveRecordHooksBase;
using ActiveRecordBaseOfCDL = ActiveRecordHooksBase;
using ActiveRecordBaseOfDispositivo = ActiveRecordHooksBase;
using ActiveRecordBaseOfProjeto = ActiveRecordHooksBase;
using ActiveRecordBaseOfRegistroFONAJE = ActiveRecordHooksBase;
using ActiveRecordBaseOfTipoCDL = ActiveRecordHooksBase;
using ActiveRecordBaseOfTipoDispositivo = ActiveRecordHooksBase;
using ActiveRecordBaseOfTipoOperador = ActiveRecordHooksBase;
using ActiveRecordBaseOfUsuario = ActiveRecordHooksBase;
using ActiveRecordLinqBaseOfCDL = ActiveRecordHooksBase;
using ActiveRecordLinqBaseOfRegistroFONAJE = ActiveRecordHooksBase;
using ActiveRecordLinqBaseOfUsuario = ActiveRecordHooksBase;
struct TipoCDL : ActiveRecordHooksBase {
  int32_t FCodigo = 0;
  std::string FDescricao, FDescricaoEx;
  static constexpr const char* kNomeTipo = "TipoCDL";
  static const Tabela<TipoCDL>& Descricao();
};

struct CDL : ActiveRecordHooksBase {
  // std::optional<Usuario> would not compile at this point, because Usuario is still incomplete;
  // Caixa accepts it and so breaks the cycle.
  soap::Caixa<Usuario> FUsuario;
  std::string FDescricao, FFiltroEx, FCodigo;
  std::optional<TipoCDL> FTipoCDL;
  std::string FDataCadastro, FEndereco, FNumero, FComplemento;
  // Eight digits reach 99999999 at most, which fits int32_t. Leading zeros are lost: 01234567 is
  // held as 1234567, so printing it needs padding to eight.
  int32_t FCep = 0;
  std::string FCidade, FBairro, FEstado;
  int64_t FPrefixoTelefone = 0, FTelefone = 0;
  std::string FCaixaPostal, FResponsavel, FFuncaoResponsavel;
  // Fourteen digits need int64_t, as int32_t ends at 2147483647. Leading zeros are lost in the
  // same way as for FCep.
  int64_t FCnpj = 0;
  std::string FSituacao, FInformatizada, FEntidadeMantenedora, FNomePresidente, FDataFinalGestaoPresidente;
  int64_t FDegrau = 0;
  std::string FEmail, FProvedor, FHomePage;
  int32_t FNovoDigito = 0, FDigitoSigiloAtual = 0;
  std::string FVelocidadeLink;
  int32_t FTipoLink = 0, FTempoConsulta = 0, FTempoLiberacaoConsulta = 0;
  std::string FDesbloqueiaManutencao, FImpressoraCheques;
  Decimal FTempoAceiteDataAtraso;
  std::string FDataUltimaGeracaoCarta, FDataUltimaImpressaoCarta;
  // A number, whereas FSenhaACSP and Usuario::FSenha are text, so the three are not
  // interchangeable.
  int64_t FSenha = 0;
  std::string FCodigoCDLLider, FUtilizaSPCNet, FTipoEmissaoCarta;
  int64_t FNumeroLoteCartasSPCNet = 0;
  int32_t FTipoGeracaoSPCNet = 0, FCodigoBaseOperadora = 0;
  int64_t FCodigoEntidadeRenic = 0, FCodigoCidadeRenic = 0;
  std::string FTipoValidacaoCep, FCalculaFaturamento;
  Decimal FValorImpressaoExtrato, FValorImpressaoExtratoNacional;
  std::string FMensagemExtrato, FConsultaCallCenter, FGeraContasPagarIndividual;
  int64_t FCodigoACSP = 0;
  std::string FSenhaACSP, FProbabilidadeSairRede, FCalculaFaturamentoAGV, FNomeSupervisor, FEmailExecutivo;
  std::string FEmailPresidente;
  int64_t FPrefixoTelefoneExecutivo = 0, FTelefoneExecutivo = 0, FPrefixoTelefonePresidente = 0;
  int64_t FTelefonePresidente = 0;
  std::string FDataVencContrParc;
  static constexpr const char* kNomeTipo = "CDL";
  static const Tabela<CDL>& Descricao();
};

struct DispositivoKey {
  std::string FCodigoTipoDispositivo;
  int64_t FCodigo = 0;
  static constexpr const char* kNomeTipo = "DispositivoKey";
  static const Tabela<DispositivoKey>& Descricao();
};

struct TipoDispositivo : ActiveRecordHooksBase {
  std::string FCodigo, FPreenchedora, FVerificaAssociada, FDescricaoEx;
  static constexpr const char* kNomeTipo = "TipoDispositivo";
  static const Tabela<TipoDispositivo>& Descricao();
};

struct Dispositivo : ActiveRecordHooksBase {
  std::string FDescricaoEx, FDescricaoExAssociado;
  std::optional<DispositivoKey> FKey;
  std::optional<TipoDispositivo> FTipoDispositivo;
  int64_t FCodigo = 0;
  std::string FCodigoCDL, FDataInstalacao, FDataValidade, FResponsavel;
  int64_t FPrefixoTelefoneResponsavel = 0, FTelefoneResponsavel = 0;
  int32_t FRamalResponsavel = 0;
  std::string FUsaLinhaPrivada, FDispositivoInternoExterno, FUsuarioFixo;
  soap::Caixa<Usuario> FUsuario;
  std::string FDataUltimaAtualizacao;
  static constexpr const char* kNomeTipo = "Dispositivo";
  static const Tabela<Dispositivo>& Descricao();
};

struct Projeto : ActiveRecordHooksBase {
  std::string FCodigo, FDescricao, FDescricaoEx;
  static constexpr const char* kNomeTipo = "Projeto";
  static const Tabela<Projeto>& Descricao();
};

struct TipoOperador : ActiveRecordHooksBase {
  std::string FCodigo, FDescricao, FDescricaoEx;
  static constexpr const char* kNomeTipo = "TipoOperador";
  static const Tabela<TipoOperador>& Descricao();
};

struct Usuario : ActiveRecordHooksBase {
  int64_t FCodigo = 0;
  std::string FDataCadastro, FDataDesativacao, FDataUltimoAcesso;
  // A user whose status was not set reads as Inativo and not as active.
  Status FStatus = Status::Inativo;
  std::optional<Projeto> FProjeto;
  std::string FNome, FUser;
  std::optional<TipoOperador> FTipoOperador;
  std::optional<TipoDispositivo> FTipoDispositivo;
  std::optional<Dispositivo> FDispositivo;
  std::string FSenha, FDataUltimaTrocaSenha, FPeriodoTrocaSenha;
  int64_t FQtdePeriodosTrocaSenha = 0;
  std::string FPodeTrocarSenha, FObrigatorioTrocarSenha, FUsuarioMaster, FAgrupador;
  int64_t FCodigoUsuarioDono = 0;
  int32_t FCodigoResponsavel = 0;
  std::string FDescricaoEx, FCodigoCDL, FStatusEx;
  // An empty list is the one way to say there are no CDLs; unlike the optional members, it has no
  // separate absent state.
  std::vector<CDL> FCDLs;
  static constexpr const char* kNomeTipo = "Usuario";
  static const Tabela<Usuario>& Descricao();
};

struct RegistroFONAJE : ActiveRecordHooksBase {
  int64_t FID = 0, FCpfDevedor = 0;
  std::string FCodigoCDL, FDataCadastro, FNomeDevedor;
  int64_t FCEP = 0;
  std::string FUF, FEndereco;
  // Numeric, while CDL::FNumero is text: a value such as 12A fits there but not in this member.
  int32_t FNumero = 0;
  std::string FBairro, FCidade, FCidadeOrigem, FUFOrigem, FComplemento, FNomeCredor;
  int64_t FCpfCredor = 0;
  std::string FDataDebito;
  Decimal FValor;
  std::string FInformante, FCertidaoOficio, FNumeroProcesso, FDataNotificacao, FDataLiberacaoConsulta;
  std::string FDataExclusao, FTipoPessoaDevedor, FTipoPessoaCredor;
  // Usuario is complete by now and does not lead back to RegistroFONAJE, so a plain optional is
  // enough.
  std::optional<Usuario> FUsuario;
  static constexpr const char* kNomeTipo = "RegistroFONAJE";
  static const Tabela<RegistroFONAJE>& Descricao();
};

}  // namespace zandrino::scpc
