#pragma once
#include <memory>

#include "host/http/log_acesso.h"
#include "host/http/servidor_http.h"

namespace zandrino {

// Installs the middleware chain on the server, reads the listening port
// (Servidor/porta, 211 when missing or not a number) and prepares the
// access-log folder. Runs once per process, before the routes are added.
// Returns the access log so the caller can flush it at exit.
std::shared_ptr<LogAcesso> Configurar(ServidorHttp& servidor);

// Servidor/porta as the listener reads it.
int LerPortaServidor();

}  // namespace zandrino
