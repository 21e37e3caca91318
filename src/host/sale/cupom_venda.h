#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/json/mapeador.h"
#include "host/json/decimal_fixo.h"
#include "host/sale/resposta_tef.h"

namespace zandrino {

// A sale as the web page sends it and as the coupon and card routes answer
// it; also the content of the pending and finished sale files. They travel
// through the one JSON mapper: keys are the field names without F, first
// letter in lower case. Amounts are Dinheiro (exact cents), quantities and
// unit prices three-place decimals, rates hundredths of a percent; on the
// wire they stay the JSON numbers the web page sends (1.5, 10.25, 18).

// One item of a coupon sent by the web page.
struct TItensCupom {
  int32_t FCodITVenda = 0;
  std::string FCodigo;
  std::string FDescricao;
  std::string FICMS;  // empty (device default), a rate (18, 7,5) or an ECF code (FF, II, NN)
  Quantidade FQuantidade;
  PrecoUnitario FValor;  // unit price
  std::string FTipoDescAcres;
  Dinheiro FDesconto;  // always an amount in currency
  std::string FUnidade;

  ZANDRINO_CAMPOS(TItensCupom, FCodITVenda, FCodigo, FDescricao, FICMS, FQuantidade, FValor, FTipoDescAcres,
                  FDesconto, FUnidade)
};

// One payment of a coupon.
struct TFormaPagamentoCupom {
  std::string FCodMoedaECF;  // ECF payment form index; looked up by description when empty
  std::string FDescricaoMoeda;
  Dinheiro FValor;
  bool FImprimeGR = false;
  bool FUsaTEF = false;
  int32_t FQtde_Parcela = 0;
  int32_t FTipo_Cartao = 0;  // 0 credit, 1 debit
  int32_t FCodCondivenda = 0;

  ZANDRINO_CAMPOS(TFormaPagamentoCupom, FCodMoedaECF, FDescricaoMoeda, FValor, FImprimeGR, FUsaTEF, FQtde_Parcela,
                  FTipo_Cartao, FCodCondivenda)
};

// The fiscal coupon the web page asks to print.
struct TCupom {
  int32_t FCodVenda = 0;
  std::string FCNPJ;
  std::string FNome;
  std::string FEndereco;
  Dinheiro FValorTotal;
  Dinheiro FValorDescAcresc;  // discount (negative) or surcharge (positive) on the subtotal
  std::string FObservacao;
  Dinheiro FValorMaxConsFinal;
  std::string FMensagem;
  std::vector<TItensCupom> FItens;
  std::vector<TFormaPagamentoCupom> FFormaPagamento;
  std::vector<std::string> FRGCupomAdicional;
  std::vector<std::string> FRGValeTroca;
  std::vector<std::string> FRGCartaoPresente;
  Dinheiro FValorTroco;
  bool FErroCupom = false;

  ZANDRINO_CAMPOS(TCupom, FCodVenda, FCNPJ, FNome, FEndereco, FValorTotal, FValorDescAcresc, FObservacao,
                  FValorMaxConsFinal, FMensagem, FItens, FFormaPagamento, FRGCupomAdicional, FRGValeTroca,
                  FRGCartaoPresente, FValorTroco, FErroCupom)
};

// One item as printed.
struct TItensRetorno {
  int32_t FCodITVenda = 0;
  std::string FCodICMSECF;  // totaliser code (01T1800, F1, ...), empty when the ECF lacks the rate
  AliquotaPercentual FPercICMS;

  ZANDRINO_CAMPOS(TItensRetorno, FCodITVenda, FCodICMSECF, FPercICMS)
};

// The answer of the coupon routes and the content of the pending and
// finished sale files.
struct TCupomRetorno {
  int32_t FCodVenda = 0;
  std::string FNrCupom;
  std::string FNrSerie;
  bool FErroCupom = false;
  std::string FMensagemErro;
  Dinheiro FTotalCupom;
  std::vector<TItensRetorno> FItens;
  TDataHora FDtHora;
  std::string FNrCCF;
  std::string FEmpresa;
  std::vector<TRespostaTEF> FTEF;

  void AddItem(TItensRetorno item) { FItens.push_back(std::move(item)); }
  void AddTEF(TRespostaTEF tef) { FTEF.push_back(std::move(tef)); }

  ZANDRINO_CAMPOS(TCupomRetorno, FCodVenda, FNrCupom, FNrSerie, FErroCupom, FMensagemErro, FTotalCupom, FItens,
                  FDtHora, FNrCCF, FEmpresa, FTEF)
};

}  // namespace zandrino
