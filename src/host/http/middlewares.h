#pragma once
#include <memory>
#include <string>

#include "host/http/cadeia_middleware.h"

namespace zandrino {

class LogAcesso;

// The service's middlewares, installed in this order by Configurar().

// Cross-origin headers on every answer; a preflight (OPTIONS) is answered
// 204 at once, before authentication. A request whose Origin is not in
// Servidor/OrigensPermitidas is answered 403 without them.
Middleware MiddlewareCrossOrigin();
// The same origin check at the front door: 403 before any body is read, and
// the cross-origin headers on any other refusal there.
Portaria PortariaCrossOrigin();

// HTTP Basic authentication against the AUTENTICACAO settings; credentials
// from the "authorization" header or, without it, the query parameter.
Middleware MiddlewareAutenticacaoBasica();
// The same check at the front door, on the header, before any body is read:
// 401 at once, and a failure's answer held back longer after each failure
// of the same address and user (the right pair is never held back).
Portaria PortariaAutenticacaoBasica();

// One access-log line per request, written off the request thread.
Middleware MiddlewareLogAcesso(std::shared_ptr<LogAcesso> log);

// Any error raised further in becomes 400 with its message and an error-log entry.
Middleware MiddlewareErros();

// Query keys upper-cased; blank keys dropped; two keys equal but for case fail.
Middleware MiddlewareChavesConsulta();

// JSON-object answers compressed with deflate or gzip when the client accepts it.
Middleware MiddlewareCompressao();

// JSON-object answers written with the JSON content type and charset.
Middleware MiddlewareJson(const std::string& charset);

// GET answers whose MD5 equals "if-none-match" become 304 with an empty body.
Middleware MiddlewareGetCondicional();

// MD5 of the text's bytes as 32 lower-case hex digits.
std::string Md5Hex(const std::string& texto);

}  // namespace zandrino
