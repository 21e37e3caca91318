#pragma once
#include <functional>
#include <string>

namespace zandrino {

// Reports of printed coupons to the back office (atualizarcupom), made after
// the web page has its answer by one worker owned by the process: however
// many sales finish while the back office hangs, one thread waits on it.

// Queues the report of one coupon's answer record. Never blocks on the
// back office; a full queue drops the oldest report (logged): the sale file
// stays on disk either way.
// The report is written to disk, then depoisDeGravar runs (before the back
// office can have it), then it is queued.
void ReportarCupom(std::string json, std::string empresa, std::string usuario,
                   const std::function<void()>& depoisDeGravar = {});
// Stops the worker: the report in flight ends at its time-out, the others
// queued are dropped (logged). Called once the server stopped taking requests.
void EncerrarReportesCupom();
// Queues the reports a previous run left on disk (called once at start).
void RetomarReportesCupom();
// Reports queued or in flight (tests and the process's end).
size_t ReportesCupomPendentes();

}  // namespace zandrino
