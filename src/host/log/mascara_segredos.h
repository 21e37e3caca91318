#pragma once
#include <cstddef>
#include <string>

namespace zandrino {

// Bodies written to a log are cut to this many bytes, and a marker says how
// much was left out.
inline constexpr size_t kLimiteCorpoLog = 2048;

// True for names whose values are secrets: passwords, tokens, keys,
// credentials and card data ("senha", "password", "token", "chave",
// "authorization", "cartao", "cvv", ...), compared without regard to case,
// after percent-decoding, anywhere in the name ("FSenhaOperador", "nrCartaoPresente").
bool NomeSecreto(const std::string& nome);

// Credentials never reach a log in the clear: the value of a secret
// parameter or header is replaced by "***" ("Basic ***" for an
// authorization value, which keeps its scheme).
std::string MascararSeSegredo(const std::string& nome, const std::string& valor);

// A raw query string with the values of secret keys masked, whatever the
// case or percent-encoding of the key ("%61uthorization=...").
std::string MascararConsulta(const std::string& consulta);

// A request or answer body as a log keeps it: cut to kLimiteCorpoLog bytes
// (never inside a UTF-8 character), the values of secret fields masked in
// JSON text and in form fields, and "[... N bytes omitidos]" after a cut.
std::string CorpoParaLog(const std::string& corpo);

// One log line's worth of text: CR, LF and tab written as \r, \n and \t, and
// every other control character (ESC included) as \xHH, so a client cannot
// forge lines or send terminal escape sequences to whoever reads the log.
std::string EscaparControles(const std::string& texto);

}  // namespace zandrino
