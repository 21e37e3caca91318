#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/json/mapeador.h"
#include "host/json/decimal_fixo.h"

namespace zandrino {

// Status codes of a device-wrapper operation.
enum TStatusImpressora : int32_t {
  stiOk = 0,          // done; the value holds the result
  stiSemPapel = 2,    // the ECF is out of paper
  stiErro = 8,        // the ECF raised an error (logged); or little paper for the state query
  stiInativo = 9,     // not connected: nothing was sent
};

// The answer of one wrapper operation: {"status":..,"valor":..}. Date-times
// travel as TDataHoraLocal (local time with its offset), unlike the coupon
// records.
template <class T>
struct TResultImpressora {
  int32_t FStatus = stiOk;
  T FValor{};

  std::string RetornaJson() const { return ParaTextoJson(*this); }

  ZANDRINO_CAMPOS(TResultImpressora, FStatus, FValor)
};

// The component's table records as the wrapper answers them.
struct TECFAliquota {
  int32_t FSequencia = 0;
  std::string FIndice;
  AliquotaPercentual FAliquota;
  std::string FTipo;
  Dinheiro FTotal;
  ZANDRINO_CAMPOS(TECFAliquota, FSequencia, FIndice, FAliquota, FTipo, FTotal)
};

struct TECFFormaPagamento {
  std::string FIndice;
  std::string FDescricao;
  bool FPermiteVinculado = false;
  Dinheiro FTotal;
  ZANDRINO_CAMPOS(TECFFormaPagamento, FIndice, FDescricao, FPermiteVinculado, FTotal)
};

struct TECFComprovanteNaoFiscal {
  std::string FIndice;
  std::string FDescricao;
  std::string FFormaPagamento;
  Dinheiro FTotal;
  int32_t FContador = 0;
  ZANDRINO_CAMPOS(TECFComprovanteNaoFiscal, FIndice, FDescricao, FFormaPagamento, FTotal, FContador)
};

struct TECFRelatorioGerencial {
  std::string FIndice;
  std::string FDescricao;
  int32_t FContador = 0;
  ZANDRINO_CAMPOS(TECFRelatorioGerencial, FIndice, FDescricao, FContador)
};

}  // namespace zandrino
