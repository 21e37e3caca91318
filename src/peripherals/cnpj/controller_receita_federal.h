#pragma once
#include <string>

#include "host/company/empresa.h"

namespace zandrino {

// The company lookup of /receitafederal/consultareceitafederal: the user
// solves the Receita's captcha in the card window on the shop computer.
class TControllerReceitaFederal {
 public:
  // Opens the card window on the Receita's request page for pCNPJ, reads the
  // card once the user confirms on it, then asks SEFAZ's registry for the IE
  // (federal unit from the card, CNPJ digits only) with the company's
  // certificate; answers the TReceitaFederal as JSON. A window closed
  // without confirming leaves every card field empty. Raises when no window
  // can be shown, when another card window is open, the certificate
  // messages and the registry's errors.
  std::string ConsultaReceitaFederal(const std::string& pCNPJ, const TEmpresa& pEmpresa);
};

}  // namespace zandrino
