#pragma once
// The Serasa integrator's message types (services CDC, Administracao, CredNet
// and Pefin), each with its table in wire order. Every type lives in the
// target namespace SOAWebServices except the two NF-e results, which the
// reader takes by local name alike.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/soap/descricao_soap.h"

namespace zandrino::serasa {

using soap::Decimal;
using soap::Tabela;

enum class TiposEnderecos2 { NaoInformado, Residencial, Comercial, Fiscal };
enum class TiposTelefones { NaoInformado, Residencial, Comercial, Celular, Fax };
const std::vector<const char*>& NomesDe(TiposEnderecos2);
const std::vector<const char*>& NomesDe(TiposTelefones);

struct Credenciais {
  std::string FEmail, FSenha;
  static constexpr const char* kNomeTipo = "Credenciais";
  static const Tabela<Credenciais>& Descricao();
};

// Endereco2 of the extended person travels as "Endereco"; the legal entity's
// Endereco has the same fields.
struct Endereco2 {
  TiposEnderecos2 FTipo = TiposEnderecos2::NaoInformado;
  std::string FLogradouro, FNumero, FComplemento, FBairro, FCidade, FEstado, FCEP;
  std::string FDataAtualizacao;  // xsd:dateTime as received
  int32_t FCodigoIBGE = 0;
  static constexpr const char* kNomeTipo = "Endereco";
  static const Tabela<Endereco2>& Descricao();
};
using Endereco = Endereco2;

struct Telefone {
  TiposTelefones FTipoTelefone = TiposTelefones::NaoInformado;
  std::string FNumero, FRamal;
  std::string FDataAtualizacao;
  static constexpr const char* kNomeTipo = "Telefone";
  static const Tabela<Telefone>& Descricao();
};

struct Email {
  std::string FEmail;
  static constexpr const char* kNomeTipo = "Email";
  static const Tabela<Email>& Descricao();
};

struct PessoaFisicaSimplificada {
  std::string FDocumento, FNome, FMensagem;
  bool FStatus = false;
  static constexpr const char* kNomeTipo = "PessoaFisicaSimplificada";
  static const Tabela<PessoaFisicaSimplificada>& Descricao();
};

struct PessoaFisicaEstendida {
  std::string FDocumento, FNome, FNomeMae, FDataNascimento, FEscolaridade, FSexo;
  std::vector<Endereco2> FEnderecos;
  std::vector<Telefone> FTelefones;
  std::vector<Email> FEmails;
  std::string FAtividadeProfissional, FRendaPresumida, FCargo, FMensagem;
  bool FStatus = false;
  static constexpr const char* kNomeTipo = "PessoaFisicaEstendida";
  static const Tabela<PessoaFisicaEstendida>& Descricao();
};

struct PessoaFisicaNFe {
  std::string FDocumento, FNome, FSituacaoRFB, FDataConsultaRFB, FProtocoloRFB, FDigitoVerificador, FMensagem;
  bool FStatus = false;
  static constexpr const char* kNomeTipo = "PessoaFisicaNFe";
  static const Tabela<PessoaFisicaNFe>& Descricao();
};

struct CNAE {
  std::string FCNAE, FCNAEDescricao;
  static constexpr const char* kNomeTipo = "CNAE";
  static const Tabela<CNAE>& Descricao();
};

struct PessoaJuridicaNFe {
  std::string FDocumento, FRazaoSocial, FNomeFantasia, FDataFundacao, FCodigoAtividadeEconomica,
      FCodigoAtividadeEconomicaDescricao, FCodigoNaturezaJuridica, FCodigoNaturezaJuridicaDescricao, FSituacaoRFB,
      FDataSituacaoRFB, FDataConsultaRFB, FMotivoSituacaoRFB, FMotivoEspecialSituacaoRFB,
      FDataMotivoEspecialSituacaoRFB;
  std::vector<CNAE> FCNAES;
  std::vector<Endereco> FEnderecos;
  std::string FMensagem;
  bool FStatus = false;
  static constexpr const char* kNomeTipo = "PessoaJuridicaNFe";
  static const Tabela<PessoaJuridicaNFe>& Descricao();
};

struct Saldo {
  Decimal FSaldo;
  std::string FMensagem;
  bool FStatus = false;
  static constexpr const char* kNomeTipo = "Saldo";
  static const Tabela<Saldo>& Descricao();
};

struct Produto {
  std::string FProduto, FMes, FAno;
  int32_t FQuantidade = 0;
  Decimal FConsumo;
  static constexpr const char* kNomeTipo = "Produto";
  static const Tabela<Produto>& Descricao();
};

struct Extrato {
  std::vector<Produto> FProdutos;
  Decimal FSaldo;
  std::string FMensagem;
  bool FStatus = false;
  static constexpr const char* kNomeTipo = "Extrato";
  static const Tabela<Extrato>& Descricao();
};

struct AlertaDocumentos {
  std::string FMensagem, FDDD1, FFone1, FDDD2, FFone2, FDDD3, FFone3;
  static constexpr const char* kNomeTipo = "AlertaDocumentos";
  static const Tabela<AlertaDocumentos>& Descricao();
};

struct PendenciasFinanceiras {
  std::string FDataOcorrencia, FModalidade, FAvalista, FValor, FContrato, FOrigem, FSigla;
  static constexpr const char* kNomeTipo = "PendenciasFinanceiras";
  static const Tabela<PendenciasFinanceiras>& Descricao();
};

struct PendenciasVarejo {
  std::string FCodigoCompensacaoBanco, FNumeroAgencia, FOrigemOcorrencia, FSigla, FNumeroLojaFilial;
  static constexpr const char* kNomeTipo = "PendenciasVarejo";
  static const Tabela<PendenciasVarejo>& Descricao();
};

struct PendenciasBacen {
  int32_t FTotalChequesSemFundo = 0;
  std::string FDataOcorrenciaAntiga, FDataOcorrenciaRecente, FCodigoCompensacao, FNumeroAgencia, FNomeFantasiaBanco;
  static constexpr const char* kNomeTipo = "PendenciasBacen";
  static const Tabela<PendenciasBacen>& Descricao();
};

struct Protestos {
  std::string FDataOcorrencia, FValor, FNumeroCartorio, FCidade, FEstado, FSubJudice;
  static constexpr const char* kNomeTipo = "Protestos";
  static const Tabela<Protestos>& Descricao();
};

// PendenciasFinanceirasResumo and ProtestosResumo share their fields.
struct Resumo {
  std::string FQuantidadeTotal, FDataMenorOcorrencia, FDataMaiorOcorrencia, FValorTotal;
  static constexpr const char* kNomeTipo = "Resumo";
  static const Tabela<Resumo>& Descricao();
};

// The fields Pefin and CredNet share, in their common wire order.
struct Pefin {
  std::string FDocumento, FNome, FSituacaoDocumento, FNomeMae, FDataNascimento, FTotalOcorrencias;
  std::vector<AlertaDocumentos> FAlertaDocumentos;
  std::vector<PendenciasFinanceiras> FPendenciasFinanceiras;
  std::vector<PendenciasVarejo> FPendenciasVarejo;
  std::vector<PendenciasBacen> FPendenciasBacen;
  std::string FMensagem;
  bool FStatus = false;
  static constexpr const char* kNomeTipo = "Pefin";
  static const Tabela<Pefin>& Descricao();
};

// CredNet: Pefin's fields plus the summaries and protests (received, not shown).
struct CredNet : Pefin {
  std::optional<Resumo> FPendenciasFinanceirasResumo;
  std::vector<Protestos> FPendenciasProtestos;
  std::optional<Resumo> FProtestosResumo;
  static constexpr const char* kNomeTipo = "CredNet";
  static const Tabela<CredNet>& Descricao();
};

// Operation parameters.
struct PedidoDocumento {
  std::optional<Credenciais> FCredenciais;
  std::string FDocumento;
  static const Tabela<PedidoDocumento>& Descricao();
};

struct PedidoCredNet : PedidoDocumento {
  std::string FEstado;
  static const Tabela<PedidoCredNet>& Descricao();
};

struct PedidoSaldo {
  std::optional<Credenciais> FCredenciais;
  static const Tabela<PedidoSaldo>& Descricao();
};

struct PedidoExtrato : PedidoSaldo {
  std::string FMes, FAno;
  static const Tabela<PedidoExtrato>& Descricao();
};

}  // namespace zandrino::serasa
