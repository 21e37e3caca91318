#pragma once
#include "host/operator/operador.h"

namespace zandrino {

// The service's own browser windows for the Boa Vista and SiteNet portals,
// used when no companion is installed: the read-only document and
// "Consultar" on top (label at 8, document 80..280, button 290..390, 6 from
// the top), the browser, and "Confirmar" (disabled until Consultar) and
// "Desistir" at the bottom (8 and 120 from the left, 6 below the browser).
// Runs modally on the window's thread; a confirmed window hands back the
// page's HTML as it stands. Other query windows raise EZandrino.
ResultadoJanelaConsulta MostrarJanelaConsultaNavegador(const PedidoJanelaConsulta& pedido);

}  // namespace zandrino
