#pragma once
#include <functional>
#include <string>

namespace zandrino {

// The checks every press of the listen switch runs first: the web API's
// health (only when starting), then the version it requires, which may
// start the updater or, after three failed updates, end the program through
// `encerrar`. False abandons the press.
bool VerificacoesInicio(const std::string& legendaBotao, const std::function<void()>& encerrar);

// The company last logged in on the back office (ATUALIZADOR/EMP_UTILIZADA).
std::string EmpresaUtilizada();

}  // namespace zandrino
