#pragma once
#include <string>

#include "bureaus/navegador/modelo_consulta_navegador.h"

namespace zandrino {

// Portal addresses, from the settings section PORTAIS where the shop sets
// them (a test points them at portal-sim); the real portals otherwise.
std::string EnderecoPortal(const std::string& chave, const std::string& padrao);

// Boa Vista ACP through Pardelo (company code from the query's EMPRESA).
class TControllerBoaVistaACP {
 public:
  explicit TControllerBoaVistaACP(std::string empresa) : FEmpresa(std::move(empresa)) {}
  void ConsultaBoaVistaACP(const TBoaVistaACP& consulta);

 private:
  std::string FEmpresa;
};

// Boa Vista through Tarsilo, or the service's own browser window; with
// parametro "S" the company XML window.
class TControllerBoaVista {
 public:
  void ConsultaBoaVista(const TBoaVista& consulta);
};

// Serasa SiteNet through Orvalde2_0, else Orvalde, else the service's own
// browser window (company code from the query's EMPRESA).
class TControllerSiteNet {
 public:
  explicit TControllerSiteNet(std::string empresa) : FEmpresa(std::move(empresa)) {}
  void OrvaldeSitenet(const TSiteNet& consulta);

 private:
  std::string FEmpresa;
};

// Serasa Connect's window; the confirmed page is kept as Consulta_Connect.html.
class TControllerConnect {
 public:
  void ConsultaConnect(const TConnect& consulta);
};

// DossieTotal's window; returns the report text, empty when cancelled.
class TControllerDossieTotal {
 public:
  std::string ConsultaDossieTotal(const TDossieTotal& consulta);
};

// SiteNet's saved page with its style and image references made absolute:
// href="css/ and src="images/ (any case) point at the portal's
// /experian-relato/ folders.
std::string AbsolutizarReferenciasSiteNet(const std::string& html, const std::string& portal);

}  // namespace zandrino
