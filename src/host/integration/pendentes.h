#pragma once
#include <string>
#include <vector>

namespace zandrino {

// Coupons printed while the web API could not be told are kept as
// "PENDENTE_<number>.json" under ECF/INTEGRA/ (sub-folders included); when a
// sale fails they become "CANCELADA_<DDMMYYYYHHNNSS>.json", which the window's
// timer resends until the web API accepts them.

// Deletes every "PENDENTE_<numero>.json" found there. Files that cannot be
// deleted are left as they are.
void ExcluiPendente(int numero);

// Moves every pending file, in sorted order, to a new cancelled file in
// ECF/INTEGRA/. A name already taken gets "_2", "_3", ... before ".json", so
// no cancelled sale is replaced and none stays pending. Files that cannot be
// moved are left pending. Returns the names of the cancelled files written.
std::vector<std::string> CancelaPendentes();

}  // namespace zandrino
