#pragma once
#include <string>
#include <vector>

namespace zandrino {

// The programs the bureau queries start, by their names on this platform.
inline constexpr const char* kPardelo = "pardelo";
inline constexpr const char* kOrvalde2_0 = "orvalde2_0";
inline constexpr const char* kTarsilo = "tarsilo";
inline constexpr const char* kOrvalde = "orvalde";

// The program's path: in the program folder (--home) first, then beside the
// running executable; empty when neither holds an executable of that name.
std::string LocalizarProgramaConsulta(const std::string& nome);

// Refuses (EZandrino, answered 400) a value that would not survive the
// programs' blank-separated command line: empty is allowed, a blank, a tab,
// a line break or a quote is not. `rotulo` names the value in the message.
void ValidarArgumentoConsulta(const std::string& valor, const std::string& rotulo);

// Refuses (EZandrino, answered 400) a customer document that is neither a
// CPF nor a CNPJ, plain or punctuated; empty is allowed.
void ValidarDocumentoConsulta(const std::string& documento);

// Starts one of our companions in the safe form: `portal` (when set) as
// --portal=, then "--", then document, user, "-" and the folder, the
// password on its standard input. Not awaited. Raises EZandrino when it
// cannot start.
void IniciarCompanheiro(const std::string& programa, const std::string& documento, const std::string& usuario,
                        const std::string& senha, const std::string& pasta, const std::string& portal);

// Starts an outside sibling program with its own arguments (checked as
// above, and none may start with "-"), not awaited. Raises EZandrino when it
// cannot start.
void IniciarProgramaExterno(const std::string& programa, const std::vector<std::string>& argumentos,
                            const std::vector<std::string>& rotulos);

}  // namespace zandrino
