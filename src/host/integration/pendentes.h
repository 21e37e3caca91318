#pragma once
#include <string>
#include <vector>

namespace zandrino {

// Coupons being printed are kept as "PENDENTE_<number>.json" under
// ECF/INTEGRA/ (sub-folders included), a journal of the answer record (see
// diario_json.h); when a sale fails it becomes "CANCELADA_<DDMMYYYYHHNNSS>.json",
// the whole record as one JSON text, which the resend posts to the back
// office until it accepts it.

// The pending file of one sale (it may not exist yet).
std::string CaminhoPendente(int numero);

// Deletes every "PENDENTE_<numero>.json" found there. Files that cannot be
// deleted are left as they are.
void ExcluiPendente(int numero);

// Moves the pending file of that sale only to a new cancelled file; the
// names of the cancelled files written.
std::vector<std::string> CancelaPendente(int numero);

// Moves every pending file, in sorted order, to a new cancelled file in
// ECF/INTEGRA/. A name already taken gets "_2", "_3", ... before ".json", so
// no cancelled sale is replaced and none stays pending. Files that cannot be
// moved are left pending. Returns the names of the cancelled files written.
std::vector<std::string> CancelaPendentes();

}  // namespace zandrino
