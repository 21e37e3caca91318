#pragma once
#include <string>

#include "host/company/empresa_dao.h"
#include "host/json/mapeador.h"

namespace zandrino {

// The body of the browser-driven bureau queries: the customer document, the
// ERP entity whose attachment folder keeps the result, the query's variant
// ("S": Boa Vista's company XML window) and the company.
struct TConsultaNavegador {
  std::string FCnpj;
  std::string FNumero;
  std::string FParametro;
  std::string FUF;
  std::string FUsuarioPermitido;
  std::string FEmp_pat;
  TEmpresaDAO FEmpresaDao;
  ZANDRINO_CAMPOS(TConsultaNavegador, FCnpj, FNumero, FParametro, FUF, FUsuarioPermitido, FEmp_pat, FEmpresaDao)
};

using TBoaVista = TConsultaNavegador;
using TBoaVistaACP = TConsultaNavegador;
using TSiteNet = TConsultaNavegador;
using TConnect = TConsultaNavegador;
using TDossieTotal = TConsultaNavegador;

}  // namespace zandrino
