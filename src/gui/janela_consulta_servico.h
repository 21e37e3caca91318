#pragma once
#include "host/operator/operador.h"

namespace zandrino {

// The query windows that ask a bureau service themselves ("Consultar" runs
// the request's `consultar` away from the window's thread, the window held
// disabled meanwhile; an EAvisoConsulta becomes a message box):
//
// Connect ("Units - ConsultaConnect - Consulta de Serviços Connect"): top
//   bar 60 high with the read-only document (80..240), the query types
//   "Relato", "Crednet Pefin", "Crednet Light", "Concentre" (radio buttons
//   at x 260, 340, 450, 570; y 26..48) and "&Consultar" (700..800, y 16..45);
//   the page shown in the browser; "&Confirmar " (disabled until a page is
//   shown) and "&Desistir" at the bottom (8 and 120 from the left, 6 below
//   the browser). A confirmed window hands back the page's HTML.
// DossieTotal ("Units - ConsultaDossie - Consulta Dossiê Total", 800x600):
//   "111 - CNPJ Total" and "&Consultar" (220..320, y 16..45) on top, the
//   report in a memo, "&Confirmar " and "&Desistir" below. A confirmed
//   window hands back the memo's text, lines ended by CRLF.
// Boa Vista XML: the query types "Empresarial Completo" and "Empresarial
//   Gold" (x 18 and 178; y 26..48), "Consultar Boa Vista" (350..490, y
//   16..45), the check boxes of each type (x 500, y 8 and 32), the answer
//   file shown in the browser, and at the bottom "&Confirmar ", "&Desistir"
//   and the document. Confirming hands back nothing: the route takes the
//   answer from the query itself.
ResultadoJanelaConsulta MostrarJanelaConsultaServico(const PedidoJanelaConsulta& pedido);

}  // namespace zandrino
