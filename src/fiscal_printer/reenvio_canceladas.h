#pragma once

namespace zandrino {

// Sends every cancelled sale (CANCELADA_*.json under ECF/INTEGRA/ and its
// sub-folders, in path order) to the web API; a file the web API accepts
// with 200 is deleted, any other outcome keeps it for the next pass. Two
// passes never run at once (timer and connect route), so no file is sent
// twice. Never raises. Answers how many files were accepted.
int ReenviaVendasCanceladas();

}  // namespace zandrino
