#pragma once
#include <string>

namespace portal_sim {

// Text safe inside HTML element content and attribute values.
std::string EscaparHtml(const std::string& texto);

// A page whose last element is an image at /__sim/pronto?pagina=NOME, so the
// recorded request tells a test that the browser has the page in full.
std::string Pagina(const std::string& titulo, const std::string& nome, const std::string& corpo);

// The ACP associates' log-in form (login_usuario, login_senha, m_login_signin_submit).
std::string LoginACP();
// The SiteNet log-on form (ids LOGON, SENHA, acessar).
std::string LogonSiteNet();
// The Boa Vista transactional log-in form (names cd_usuario, cd_senha).
std::string LoginTransacional();

}  // namespace portal_sim
