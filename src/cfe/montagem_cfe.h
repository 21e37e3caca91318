#pragma once
#include <string>

#include "cfe/config_cfe.h"
#include "cfe/modelo_cfe.h"
#include "platform/sat/xml_sat.h"

namespace zandrino {

// The software house's own CNPJ (the developer CNPJ of the fiscal-printer
// settings): software house of every CF-e issued in production.
inline constexpr const char* kCNPJSoftwareHouse = "11222333000181";

// Whose names go into the CF-e: the company's, or the test identities of a
// homologation installation.
struct IdentidadesCFe {
  bool producao = false;
  std::string cnpjSoftwareHouse;
  std::string cnpjEmitente;
  std::string ieEmitente;
  std::string imEmitente;
};

// The identities for a request: test identities under a debugger or with
// CFE/QUELMAR "S" (MFE: 16716114000172 / 08723218000186 / 562377111111;
// SAT: 11111111111111 / 11111111111111 / 111111111111), else the company's;
// the software house is ours in production and CFE/IdeCNPJ in homologation.
IdentidadesCFe Identidades(const TCFE& cfe, const TConfigCFE& config, const std::string& arqIni, bool mfe);

// The sale data of a request, with the tax rules of the shop's records
// (ICMS by ClaTrib and the company's regime, PIS and COFINS by situation).
// Raises EZandrino with the system's messages: "Código da UF não definido: ",
// "CEP do cadastro da Empresa inválido: ", "Código PIS inválido!! ...",
// "Código COFINS inválido!! ...".
VendaSAT MontarVendaSAT(const TCFE& cfe, const TConfigCFE& config, const IdentidadesCFe& identidades, bool mfe);

// The ICMS of an item: `simples` when the company is in Simples Nacional (emp_crt "1").
IcmsItemSAT IcmsDoItem(const TCFEItem& item, bool simples);

// The consumer document of a request: the typed document when valid, else
// the customer's; empty for "CONSUMIDOR FINAL" or without a valid one.
std::string DocumentoConsumidor(const TCFE& cfe);

}  // namespace zandrino
