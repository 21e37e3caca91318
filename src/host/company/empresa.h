#pragma once
#include <string>

#include "host/json/mapeador.h"

namespace zandrino {

// The short company record most fiscal and bureau requests carry.
struct TEmpresa {
  std::string Femp_estado;  // federal unit, two letters
  std::string Femp_csrt;    // technical-responsible code
  std::string Femp_csrt_id;  // and its identifier
  std::string Femp_pat;     // company code: names company-specific settings files and folders
  std::string Femp_cert;    // certificate identifier for the fiscal web services
  std::string Femp_cnpj;
  std::string Femp_id;

  ZANDRINO_CAMPOS(TEmpresa, Femp_estado, Femp_csrt, Femp_csrt_id, Femp_pat, Femp_cert, Femp_cnpj,
                  Femp_id)
};

}  // namespace zandrino
