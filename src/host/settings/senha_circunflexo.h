#pragma once
#include <string>

#include "host/settings/embaralhador.h"

namespace zandrino {

// A password kept in a plain INI file, scrambled behind a leading "^". A
// value typed in plain text is scrambled and written back the first time it
// is read, once the neighbouring user and server keys are both filled in.
// Gives the plain password. Raises EZandrino when the scrambled text is not
// hexadecimal or the write-back fails.
std::string LerSenhaCircunflexo(const std::string& secao, const std::string& chaveSenha,
                                const std::string& chaveUsuario, const std::string& chaveServidor,
                                const std::string& arquivo,
                                const ParametrosEmbaralhador& parametros);

// The plain password of a stored value: "^" followed by hex is decoded,
// anything else is the password as typed. Nothing is written (the
// installation check reads passwords so). Raises EZandrino when the hex is
// not hexadecimal.
std::string SenhaDoValor(const std::string& valor, const ParametrosEmbaralhador& parametros);

// The text to store for `senha`: "^" followed by its scrambled hex.
std::string SenhaCircunflexo(const std::string& senha, const ParametrosEmbaralhador& parametros);

}  // namespace zandrino
