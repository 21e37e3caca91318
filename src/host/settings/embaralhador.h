#pragma once
#include <cstdint>
#include <string>

namespace zandrino {

// One use of the password scrambler: the family's multiplier and addend and
// the use's own seed. Stored files depend on every one of these numbers, so
// they never change once a file has been written with them.
struct ParametrosEmbaralhador {
  uint16_t multiplicador;
  uint16_t somador;
  uint16_t semente;
};

// Family "settings": passwords kept in plain INI files with a leading "^",
// and the fiscal-printer registry file.
inline constexpr uint16_t kMultiplicadorConfiguracao = 0x6F4B;
inline constexpr uint16_t kSomadorConfiguracao = 0x1D93;
// Family "data file": TDataFile (the user file) and the database password.
inline constexpr uint16_t kMultiplicadorArquivoDados = 0x8A35;
inline constexpr uint16_t kSomadorArquivoDados = 0x3E27;

// Proxy password of "quelmar.ini" and of the Boa Vista browser query.
inline constexpr ParametrosEmbaralhador kEmbaralhadorProxy{
    kMultiplicadorConfiguracao, kSomadorConfiguracao, 0x4C2E};
// Serasa and Boa Vista passwords of the bureau sections.
inline constexpr ParametrosEmbaralhador kEmbaralhadorBureau{
    kMultiplicadorConfiguracao, kSomadorConfiguracao, 0x7A19};
// The two halves of the fiscal-printer registry "RegistroECF.dat".
inline constexpr ParametrosEmbaralhador kEmbaralhadorRegistroECF1{
    kMultiplicadorConfiguracao, kSomadorConfiguracao, 0x2D63};
inline constexpr ParametrosEmbaralhador kEmbaralhadorRegistroECF2{
    kMultiplicadorConfiguracao, kSomadorConfiguracao, 0x5B8E};
// The password the local service accepts (AUTENTICACAO/SENHA).
inline constexpr ParametrosEmbaralhador kEmbaralhadorServico{
    kMultiplicadorConfiguracao, kSomadorConfiguracao, 0x3F72};
// TDataFile content and the database password ("%&" prefix).
inline constexpr ParametrosEmbaralhador kEmbaralhadorArquivoDados{
    kMultiplicadorArquivoDados, kSomadorArquivoDados, 0x6A51};

// Scrambles each byte of `texto` into two upper-case hex digits.
std::string Embaralhar(const std::string& texto, const ParametrosEmbaralhador& parametros);

// Reverses Embaralhar; a trailing odd digit is ignored. Raises EZandrino
// when a pair is not hexadecimal.
std::string Desembaralhar(const std::string& hex, const ParametrosEmbaralhador& parametros);

}  // namespace zandrino
