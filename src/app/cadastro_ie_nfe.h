#pragma once
#include <memory>

#include "peripherals/cnpj/cadastro_ie.h"

namespace zandrino {

// The state-registration lookup of the CNPJ routes through our NF-e library:
// configured as an NF-e operation in normal transmission for the company
// (certificate rules included), then NfeConsultaCadastro4.
std::unique_ptr<IConsultaCadastroIE> CriarConsultaCadastroIENFe(const TEmpresa& empresa);

}  // namespace zandrino
