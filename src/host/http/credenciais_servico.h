#pragma once
#include <string>

namespace zandrino {

// The built-in login, accepted while AUTENTICACAO does not name another. Every
// copy of the program knows it: the service then stays on this computer.
inline constexpr const char* kUsuarioServicoPadrao = "quelmar";
inline constexpr const char* kSenhaServicoPadrao = "tobruva";

// The user and password the service accepts (AUTENTICACAO/USUARIO and
// AUTENTICACAO/SENHA, kept scrambled behind "^" in the file).
struct CredenciaisServico {
  std::string usuario;
  std::string senha;
};

// Current credentials. The settings file is read again whenever it changed:
// at once after this process wrote settings, and within a second after a
// hand edit, without reading the file on every call.
CredenciaisServico LerCredenciaisServico();

// Compares without leaking, through timing, how much of the text matched.
bool IguaisTempoConstante(const std::string& a, const std::string& b);

}  // namespace zandrino
