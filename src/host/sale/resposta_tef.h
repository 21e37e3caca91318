#pragma once
#include <cstdint>
#include <string>

#include "host/json/mapeador.h"

namespace zandrino {

// Where a sale stands from the card payments' point of view.
enum class TStatusVenda {
  stsLivre,
  stsIniciada,
  stsEmPagamento,
  stsCancelada,
  stsAguardandoTEF,
  stsOperacaoTEF,
  stsFinalizada,
};

enum class TTipoCartao { tcCartaoCredito = 0, tcCartaoDebito = 1 };

// One approved card payment, as it rides inside the coupon answer.
struct TRespostaTEF {
  std::string FNSU;
  std::string FBandeira;   // card brand: field 040-000 of the manager's answer
  std::string FOperador;   // network that authorised the card
  std::string FComprovante;  // the text to print (the first copy)
  std::string FComprovante1via;
  std::string FComprovante2via;
  int32_t FCodCondiVenda = 0;
  std::string FCodMoedaECF;
  Dinheiro FValor;
  std::string FComprovanteCompleto;  // the whole answer, one field per line
  int32_t FQtdeParcela = 0;
  std::string FFinalizacao;
  std::string FCodigoAutorizacao;

  ZANDRINO_CAMPOS(TRespostaTEF, FNSU, FBandeira, FOperador, FComprovante, FComprovante1via,
                  FComprovante2via, FCodCondiVenda, FCodMoedaECF, FValor, FComprovanteCompleto,
                  FQtdeParcela, FFinalizacao, FCodigoAutorizacao)
};

}  // namespace zandrino
