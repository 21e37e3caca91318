#pragma once
#include <string>
#include <vector>

namespace zandrino {

// The PAF registry file "RegistroECF.dat" (program folder): an INI file whose
// whole content may be kept scrambled as the value ENCRIPTADO/Valor, with each
// value of section ECFs scrambled under a second key.
struct RegistroPAF {
  std::vector<std::string> ecfsAutorizados;  // values of section ECFs, in order
  std::string perfil;                        // Conf/Perfil
};

// Reads the file; raises EZandrino when it is missing or cannot be read.
RegistroPAF LerRegistroPAF(const std::string& arquivo);
// The scrambled form of a registry (for the tools that write it and for tests).
std::string EmbaralharRegistroPAF(const RegistroPAF& registro);

// The lines of the "IDENT PAF-ECF" report (without their CR LF).
std::vector<std::string> LinhasIdentificacaoPAF();
// The lines of the "PARAM. CONFIG." report, each 48 characters.
std::vector<std::string> LinhasParametrosConfiguracao();

}  // namespace zandrino
