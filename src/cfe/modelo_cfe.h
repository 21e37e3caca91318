#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/company/empresa_dao.h"
#include "host/json/mapeador.h"

namespace zandrino {

// The customer of a CF-e as the web page sends it.
struct TCliente {
  std::string FCNPJ;
  std::string FNome;
  ZANDRINO_CAMPOS(TCliente, FCNPJ, FNome)
};

// One item of the sale to be issued.
struct TCFEItem {
  std::string FCodigo;
  std::string FDescricao;
  std::string FNCM;
  std::string FNatureza;  // CFOP; its digits, first four used
  std::string FUnidade;
  double FQuantidade = 0;
  double FPreco = 0;
  double FValor = 0;
  double FDesconto = 0;
  double FValorOutros = 0;
  double FValorLiq = 0;
  double FValorImposto = 0;
  std::string FClaTrib;  // ICMS situation: CST with or without origin, or CSOSN
  double FPercICMS = 0;
  double FValorICMS = 0;
  std::string FClaPis;
  std::string FNaturezaPisCofins;  // "S": PIS and COFINS without values
  double FValorPis = 0;
  double FPercPis = 0;
  double FBasePisCofins = 0;
  std::string FClaCofins;
  double FValorCofins = 0;
  double FPercCofins = 0;

  ZANDRINO_CAMPOS(TCFEItem, FCodigo, FDescricao, FNCM, FNatureza, FUnidade, FQuantidade, FPreco, FValor,
                  FDesconto, FValorOutros, FValorLiq, FValorImposto, FClaTrib, FPercICMS, FValorICMS, FClaPis,
                  FNaturezaPisCofins, FValorPis, FPercPis, FBasePisCofins, FClaCofins, FValorCofins, FPercCofins)
};

// One payment: tipo 0 cash, 1 cheque, 2 store credit, 3 card, other: others.
struct TCFEPagamento {
  int32_t FTipo = 0;
  int32_t FTipoCartao = 0;  // 0 credit, other debit
  double FValor = 0;
  std::string FMaquinaPOS;
  int32_t FIdPagamento = 0;
  std::string FCodSefaz;
  ZANDRINO_CAMPOS(TCFEPagamento, FTipo, FTipoCartao, FValor, FMaquinaPOS, FIdPagamento, FCodSefaz)
};

// The sale to be issued, and the carrier of the company record of every
// CF-e request.
struct TCFE {
  std::string FFatura;
  std::string FSerie;
  std::string FCupom;
  std::string FCodUF;
  std::string FCaixa;
  TCliente FCliente;
  std::string FCNPJ;
  std::vector<TCFEItem> FItens;
  double FValor = 0;
  double FValorImposto = 0;
  std::vector<TCFEPagamento> FPagamentos;
  std::string FInformacaoComplementar;
  bool FParametro = false;
  double FValorICMS = 0;
  double FValorLiquido = 0;
  double FDesconto = 0;
  double FValorPis = 0;
  double FValorCofins = 0;
  int32_t FId = 0;
  TEmpresaDAO FEmpresaDao;

  ZANDRINO_CAMPOS(TCFE, FFatura, FSerie, FCupom, FCodUF, FCaixa, FCliente, FCNPJ, FItens, FValor, FValorImposto,
                  FPagamentos, FInformacaoComplementar, FParametro, FValorICMS, FValorLiquido, FDesconto, FValorPis,
                  FValorCofins, FId, FEmpresaDao)
};

// An MFE card payment request and its answer.
struct TPagamentoMFE {
  int32_t FCodVenda = 0;
  int32_t FIdPagamento = 0;
  double FBaseIcms = 0;
  bool FMultiPagamentos = false;
  std::vector<TCFEPagamento> FPagamentos;
  std::vector<std::string> FIdPagamentoRetorno;
  double FValorRetorno = 0;
  std::string FCodAutorizacao;
  std::string FNsuCartao;
  std::string FBandeira;
  ZANDRINO_CAMPOS(TPagamentoMFE, FCodVenda, FIdPagamento, FBaseIcms, FMultiPagamentos, FPagamentos,
                  FIdPagamentoRetorno, FValorRetorno, FCodAutorizacao, FNsuCartao, FBandeira)
};

// The issued (or cancelled) CF-e as answered and reported to the back office.
struct TGerarCFE {
  std::string FChaveCFE;
  int32_t FFatura = 0;
  int32_t FModelo = 0;
  int32_t FSerie = 0;
  int32_t FCupom = 0;
  std::string FEmissao;
  std::string FQrCode;
  int32_t FId = 0;
  std::string FXml;
  std::string FEmpresa;
  std::string FUsuario;
  int32_t FNumeroSessao = 0;
  std::string FXmlAssinado;
  ZANDRINO_CAMPOS(TGerarCFE, FChaveCFE, FFatura, FModelo, FSerie, FCupom, FEmissao, FQrCode, FId, FXml, FEmpresa,
                  FUsuario, FNumeroSessao, FXmlAssinado)
};

}  // namespace zandrino
