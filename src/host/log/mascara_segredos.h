#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace zandrino {

// Bodies written to a log are cut to this many bytes, and a marker says how
// much was left out.
inline constexpr size_t kLimiteCorpoLog = 2048;

// True for names whose values are secrets: passwords, tokens, keys,
// credentials, activation and security codes and card data ("senha",
// "password", "token", "chave", "authorization", "codigoDeAtivacao",
// "codigoAtivacao", "cartao", "cvv", ... anywhere in the name; "CSC",
// "emp_csrt" as the whole name), compared without regard to case, after
// percent-decoding; plus the whole names given to DefinirNomesSecretosAdicionais.
bool NomeSecreto(const std::string& nome);

// Whole names the shop declared secret (LOG/CamposSecretos in the settings,
// such as "signAc"), in any case; replaces the earlier list.
void DefinirNomesSecretosAdicionais(const std::vector<std::string>& nomes);

// Credentials never reach a log in the clear: the value (as sent, encoded or
// not) of a secret parameter or header is replaced by "***" ("Basic ***" for
// an authorization value whose first word is a scheme's name).
std::string MascararSeSegredo(const std::string& nome, const std::string& valor);

// A decoded query value as a log keeps it: "***" under a secret name, and
// JSON text in it with its secret keys masked at any depth.
std::string MascararValorDecodificado(const std::string& nome, const std::string& valor);

// The decoded secret values of a raw query: those of secret keys (and the
// credential of an authorization without its scheme), and those of secret
// keys of JSON inside its values.
std::vector<std::string> SegredosDaConsulta(const std::string& consulta);

// Adds the secrets of one decoded query value to `segredos`, by the same rules.
void SegredosDoValor(const std::string& nome, const std::string& valor, std::vector<std::string>& segredos);

// `texto` with each of `segredos` (decoded values) masked in every form it
// may take: as it is, percent-encoded (upper or lower case), and with its
// blanks written "+" or "%20". Values under 4 bytes are left alone.
std::string SemSegredos(std::string texto, const std::vector<std::string>& segredos);

// A raw query string with the values of secret keys masked, whatever the
// case or percent-encoding of the key ("%61uthorization=..."), JSON inside
// values masked by its own keys, and every secret found masked wherever else
// it shows in the query.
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
