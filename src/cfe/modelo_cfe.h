#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/json/decimal_fixo.h"
#include "host/company/empresa_dao.h"
#include "host/json/mapeador.h"
#include "platform/base/numeros.h"

namespace zandrino {

// A quantity with the 4 places of qCom.
using QuantidadeCFe = DecimalFixo<4>;
// A unit price with the 3 places vUnCom takes at most.
using PrecoCFe = DecimalFixo<3>;
// A percentage with 2 places.
using PercentualCFe = DecimalFixo<2>;

// The customer of a CF-e as the web page sends it.
struct TCliente {
  std::string FCNPJ;
  std::string FNome;
  ZANDRINO_CAMPOS(TCliente, FCNPJ, FNome)
};

// One item of the sale to be issued. Money is Dinheiro (cents) and the other
// numbers keep the places the CF-e layout writes, so the JSON of the web page
// reaches the sale XML without a double on the way.
struct TCFEItem {
  std::string FCodigo;
  std::string FDescricao;
  std::string FNCM;
  std::string FNatureza;  // CFOP; its digits, first four used
  std::string FUnidade;
  QuantidadeCFe FQuantidade;  // qCom: 4 places
  PrecoCFe FPreco;            // vUnCom: 3 places at most
  Dinheiro FValor;
  Dinheiro FDesconto;
  Dinheiro FValorOutros;
  Dinheiro FValorLiq;
  Dinheiro FValorImposto;
  std::string FClaTrib;  // ICMS situation: CST with or without origin, or CSOSN
  PercentualCFe FPercICMS;
  Dinheiro FValorICMS;
  std::string FClaPis;
  std::string FNaturezaPisCofins;  // "S": PIS and COFINS without values
  Dinheiro FValorPis;
  PercentualCFe FPercPis;  // percent: 1,65 is written pPIS 0.0165
  Dinheiro FBasePisCofins;
  std::string FClaCofins;
  Dinheiro FValorCofins;
  PercentualCFe FPercCofins;

  ZANDRINO_CAMPOS(TCFEItem, FCodigo, FDescricao, FNCM, FNatureza, FUnidade, FQuantidade, FPreco, FValor,
                  FDesconto, FValorOutros, FValorLiq, FValorImposto, FClaTrib, FPercICMS, FValorICMS, FClaPis,
                  FNaturezaPisCofins, FValorPis, FPercPis, FBasePisCofins, FClaCofins, FValorCofins, FPercCofins)
};

// One payment: tipo 0 cash, 1 cheque, 2 store credit, 3 card, other: others.
struct TCFEPagamento {
  int32_t FTipo = 0;
  int32_t FTipoCartao = 0;  // 0 credit, other debit
  Dinheiro FValor;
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
  Dinheiro FValor;
  Dinheiro FValorImposto;
  std::vector<TCFEPagamento> FPagamentos;
  std::string FInformacaoComplementar;
  bool FParametro = false;
  Dinheiro FValorICMS;
  Dinheiro FValorLiquido;
  Dinheiro FDesconto;
  Dinheiro FValorPis;
  Dinheiro FValorCofins;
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
  Dinheiro FBaseIcms;
  bool FMultiPagamentos = false;
  std::vector<TCFEPagamento> FPagamentos;
  std::vector<std::string> FIdPagamentoRetorno;
  Dinheiro FValorRetorno;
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
