#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/json/mapeador.h"
#include "host/sale/cupom_venda.h"

namespace zandrino {

// Records of the fiscal-printer routes and of the ECF integration files. They
// travel through the one JSON mapper: keys are the field names without F,
// first letter in lower case; dates are the shop's wall-clock time written
// with "Z" (TDataHora).

// A payment of a non-fiscal receipt.
struct TFormaPagamento {
  std::string FIndice;
  std::string FDescricao;
  Dinheiro FValor;

  ZANDRINO_CAMPOS(TFormaPagamento, FIndice, FDescricao, FValor)
};

// A non-fiscal receipt request (gift card sale).
struct TNaoFiscal {
  std::string FCNPJ;
  Dinheiro FValor;
  std::vector<TFormaPagamento> FFormaPagamento;
  std::string FObservacao;
  std::vector<std::string> FLista;
  std::string FnrCartaoPresente;

  ZANDRINO_CAMPOS(TNaoFiscal, FCNPJ, FValor, FFormaPagamento, FObservacao, FLista, FnrCartaoPresente)
};

// A received instalment, printed as a non-fiscal receipt.
struct TDadosBaixa {
  std::string Fnumero;
  std::string Fmoeda;
  std::string FnrCupom;
  std::string Fcodcli;
  std::string Fcodven;
  Dinheiro FvalPago;
  Dinheiro FvalDesconto;
  Dinheiro FvalJuros;
  std::vector<std::string> Flista;  // [0] closing text; [1] a gerencial report (only with exactly two)
  std::string Fcnpj;
  std::string FdescMoeda;

  ZANDRINO_CAMPOS(TDadosBaixa, Fnumero, Fmoeda, FnrCupom, Fcodcli, Fcodven, FvalPago, FvalDesconto, FvalJuros,
                  Flista, Fcnpj, FdescMoeda)
};

// One entry of the Z record; amounts are text in the shop's format
// ("1234,50", see TextoValorZ), which the back office reads as such.
struct TDadosRedZ {
  std::string FCodigo;
  std::string FDescricao;
  std::string FValor;

  ZANDRINO_CAMPOS(TDadosRedZ, FCodigo, FDescricao, FValor)
};

// The Z-reduction record written to the integration folder and answered by
// the Z route.
struct TDadosReducaoZ {
  TDataHora FData_Movimento;
  std::string FNum_Serie;
  std::vector<TDadosRedZ> FDadosECF;
  std::vector<TDadosRedZ> FPagamentos;
  std::vector<TDadosRedZ> FImpostos;
  TDataHora FData_SemMovimento;
  std::string FEmpresa;

  void AddDadosEcf(const std::string& codigo, const std::string& descricao, const std::string& valor) {
    FDadosECF.push_back({codigo, descricao, valor});
  }
  void AddPagamento(const std::string& codigo, const std::string& descricao, const std::string& valor) {
    FPagamentos.push_back({codigo, descricao, valor});
  }
  void AddImposto(const std::string& codigo, const std::string& descricao, const std::string& valor) {
    FImpostos.push_back({codigo, descricao, valor});
  }
  // Index of the first entry whose code equals `campoChave` exactly; -1 when none.
  static int RetornaIndex(const std::vector<TDadosRedZ>& dados, const std::string& campoChave) {
    for (size_t i = 0; i < dados.size(); ++i)
      if (dados[i].FCodigo == campoChave) return static_cast<int>(i);
    return -1;
  }

  ZANDRINO_CAMPOS(TDadosReducaoZ, FData_Movimento, FNum_Serie, FDadosECF, FPagamentos, FImpostos,
                  FData_SemMovimento, FEmpresa)
};

}  // namespace zandrino
