#pragma once
#include <functional>
#include <string>

namespace zandrino {

// Sends every cancelled sale (CANCELADA_*.json under ECF/INTEGRA/ and its
// sub-folders, in path order) to the web API; a file the web API accepts
// with 200 is deleted, any other outcome keeps it for the next pass. Two
// passes never run at once (timer and connect route), so no file is sent
// twice. Never raises. Answers how many files were accepted.
int ReenviaVendasCanceladas();

// The periodic resend is owned by the process; routes only ask for it to be
// switched on (the first coupon or manual card sale does).
void DefinirHabilitarReenvio(std::function<void()> habilitar);
void HabilitarReenvioCanceladas();

// Writes a finished sale's answer as VENDA_<DDMMYYYYHHNNSS>.json in the ECF
// integration folder; two sales finished in the same second keep both files
// ("_2", "_3", ... before ".json"). Raises EZandrino when it cannot write.
void GravarVenda(const std::string& json);

// Percent-encoding of every byte but the unreserved ones (RFC 3986).
std::string CodificaURL(const std::string& texto);
// Decodes "%XX" and "+" (a blank); a broken escape is kept as it is.
std::string DecodificaURL(const std::string& texto);

}  // namespace zandrino
