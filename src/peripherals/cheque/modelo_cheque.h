#pragma once
#include <string>

#include "host/json/data_hora.h"
#include "host/json/mapeador.h"
#include "platform/base/numeros.h"

namespace zandrino {

// A cheque: what the till sends to print, and what the magnetic line gives back.
class TCheque {
 public:
  std::string Fagencia;
  std::string Fbanco;
  std::string Fcidade;
  std::string Fconta;
  TDataHora Fdata;
  std::string Fnumero;
  Dinheiro Fvalor;

  // The account as read from the magnetic line, cut by the rule of the
  // cheque's bank (Fbanco, set before).
  void Setconta(const std::string& valor);

  ZANDRINO_CAMPOS(TCheque, Fagencia, Fbanco, Fcidade, Fconta, Fdata, Fnumero, Fvalor)
};

}  // namespace zandrino
