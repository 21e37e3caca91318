#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/json/data_hora.h"
#include "host/json/mapeador.h"
#include "platform/base/numeros.h"

namespace zandrino {

// One payment condition of a sale sent to the mall.
struct TCondicao {
  std::string FAgencia_Ch;  // cheque's bank branch
  int32_t FCdBanco = 0;
  std::string FCPFSacado;   // drawer's CPF
  std::string FNmSacado;    // drawer's name
  std::string FNrConta;
  std::string FNumero_Ch;   // cheque number
  int32_t FTipo_Moeda = 0;  // 0, 1 (cheque), 2 or 3
  Dinheiro FValor;
  TDataHora FVencimento;    // due date

  ZANDRINO_CAMPOS(TCondicao, FAgencia_Ch, FCdBanco, FCPFSacado, FNmSacado, FNrConta, FNumero_Ch, FTipo_Moeda,
                  FValor, FVencimento)
};

// A sale as the web front end sends it to /ishopp/geravenda and /ishopp/exclusaovenda.
struct TIshopp {
  std::vector<TCondicao> FCondicao;
  std::string FCNPJ;          // the customer's document
  int32_t FCodVen = 0;        // sale code in the ERP
  TDataHora FData;
  std::string FEmpresa;
  int32_t FEmp_Id = 0;
  std::string FNomeRep;       // sales representative
  std::string FNr_Integracao;
  Dinheiro FValor;            // sale total

  ZANDRINO_CAMPOS(TIshopp, FCondicao, FCNPJ, FCodVen, FData, FEmpresa, FEmp_Id, FNomeRep, FNr_Integracao, FValor)
};

// The mall's answer to a customer query.
struct TRetorno {
  std::string FRetorno;  // the whole answer file without its line breaks
  std::string FAgencia;
  std::string FCheque;
  std::string FPrazo;
  std::string FLimite;
  std::string FRestrCompra;
  std::string FCodErro;
  std::string FMsgErro;

  ZANDRINO_CAMPOS(TRetorno, FRetorno, FAgencia, FCheque, FPrazo, FLimite, FRestrCompra, FCodErro, FMsgErro)
};

}  // namespace zandrino
