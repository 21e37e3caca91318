#pragma once
// One NFC-e per sale: the marker of a sale (company, fatura, serie) names the
// key of the note issued or being issued for it, so that a repeated request
// answers that note instead of sending another.
#include <optional>
#include <string>

#include "host/json/mapeador.h"

namespace zandrino {

struct TMarcadorVendaNfce {
  std::string FEmpresa;
  std::string FFatura;
  std::string FSerie;
  std::string FChave;  // the note's 44-digit key

  ZANDRINO_CAMPOS(TMarcadorVendaNfce, FEmpresa, FFatura, FSerie, FChave)
};

// The marker's file in `pasta`: "NFCE_<company>_<fatura>_<serie>.json",
// each value with letters and digits kept and every other byte written as
// %XX (so no value leaves the folder and two sales never share a name).
// Raises EZandrino for a value longer than 60 bytes.
std::string ArquivoMarcadorVenda(const std::string& pasta, const std::string& empresa, const std::string& fatura,
                                 const std::string& serie);

// The marker, or none when the sale has none (an unreadable one raises).
std::optional<TMarcadorVendaNfce> LerMarcadorVenda(const std::string& arquivo);
void GravarMarcadorVenda(const std::string& arquivo, const TMarcadorVendaNfce& marcador);

}  // namespace zandrino
