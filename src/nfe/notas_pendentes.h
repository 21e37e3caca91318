#pragma once
// Notes sent to SEFAZ whose outcome is still unknown (a time-out, a lost
// answer, a crash mid-call) are asked about and settled; contingency notes
// kept for later are sent once SEFAZ answers.
#include <string>

namespace zandrino {

// Settles up to `maximo` keys of the journal whose outcome is unknown, each
// with the company set-up it was sent with; `exceto` (the key the request is
// dealing with itself) is left alone. Never raises: what fails is logged and
// tried again later.
void AcertarNotasPendentes(const std::string& exceto = "", int maximo = 10);
// Sends the contingency notes waiting in the journal, oldest first; stops at
// the first one SEFAZ cannot be reached for. Never raises.
void TransmitirNotasRetidas();

// The background worker that does both: once the service listens, every
// minute, and whenever AvisarAcertoNotas asks (a contingency note was kept,
// SEFAZ answered a request). Stopping waits for the note in hand.
void IniciarAcertoNotas();
void PararAcertoNotas();
void AvisarAcertoNotas();

}  // namespace zandrino
