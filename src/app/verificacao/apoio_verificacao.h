#pragma once
// Small read-only helpers shared by the checks.
#include <ctime>
#include <optional>
#include <string>

namespace zandrino {

// "dd/mm/aaaa" of a moment, in UTC.
std::string DataTexto(std::time_t momento);

// Whole days from now until `momento` (negative once past).
long DiasAte(std::time_t momento);

// Why this process could not use `pasta` as an exchange folder (read, create
// and remove files in it); empty when it can. Nothing is created.
std::string ProblemaPasta(const std::string& pasta);

// Why `pasta` could not be created by this process: empty when it exists and
// is writable, or when its nearest existing parent is.
std::string ProblemaPastaACriar(const std::string& pasta);

// A settings value when the key is present, none when missing (an empty
// value is present).
std::optional<std::string> ValorPresente(const std::string& arquivo, const std::string& secao,
                                         const std::string& chave);

// The account this process runs as ("zandrino").
std::string UsuarioAtual();

}  // namespace zandrino
