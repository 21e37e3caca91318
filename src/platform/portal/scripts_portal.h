#pragma once
#include <string>
#include <vector>

namespace zandrino {

// Every value below enters a script only as a JavaScript string literal
// (LiteralJavaScript), so a credential holding quotes, backslashes or
// "</script>" reaches the form field unchanged and runs nothing.

// Boa Vista ACP portal, first page loaded: the association's entity cookie,
// then a hidden form "dynForm" posted to `enderecoPortal` that selects the
// associate's log-in (login_operacao 9, entidade 00080000).
std::vector<std::string> ScriptsPrimeiraPaginaACP(const std::string& enderecoPortal);

// Boa Vista ACP log-in form: login_usuario, login_senha, then the
// m_login_signin_submit button.
std::vector<std::string> ScriptsLoginACP(const std::string& usuario, const std::string& senha);

// Serasa SiteNet log-on form: the elements with ids LOGON and SENHA, then the
// "acessar" button.
std::vector<std::string> ScriptsLoginSiteNet(const std::string& usuario, const std::string& senha);

// Fills, in every form of the page, each element named `campoUsuario` with
// `usuario` and each named `campoSenha` with `senha`; a page without such
// forms is left alone and nothing is raised.
std::string ScriptPreencherLogin(const std::string& campoUsuario, const std::string& usuario,
                                 const std::string& campoSenha, const std::string& senha);

// Clears a page's handler that would suppress the context menu.
inline const char* kScriptLiberarMenu = "document.oncontextmenu = null;";

}  // namespace zandrino
