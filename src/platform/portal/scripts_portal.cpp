#include "platform/portal/scripts_portal.h"

#include "platform/portal/literal_js.h"

namespace zandrino {
namespace {

// The ACP portal serves the associates of this association.
constexpr const char* kEntidadeACP = "00080000";

}  // namespace

std::vector<std::string> ScriptsPrimeiraPaginaACP(const std::string& enderecoPortal) {
  const std::string entidade = LiteralJavaScript(kEntidadeACP);
  return {
      "document.cookie = " + LiteralJavaScript(std::string("entidade=") + kEntidadeACP) + ";",
      "(function () {"
      " var f = document.createElement(\"form\");"
      " f.id = \"dynForm\"; f.method = \"post\"; f.action = " + LiteralJavaScript(enderecoPortal) + ";"
      " [[\"login_operacao\", \"9\"], [\"entidade\", " + entidade + "]].forEach(function (c) {"
      "  var i = document.createElement(\"input\"); i.type = \"hidden\"; i.name = c[0]; i.value = c[1];"
      "  f.appendChild(i); });"
      " document.body.appendChild(f); })();",
      "document.getElementById(\"dynForm\").submit();",
  };
}

std::vector<std::string> ScriptsLoginACP(const std::string& usuario, const std::string& senha) {
  return {
      "document.getElementsByName(\"login_usuario\")[0].value = " + LiteralJavaScript(usuario) + ";",
      "document.getElementsByName(\"login_senha\")[0].value = " + LiteralJavaScript(senha) + ";",
      "document.getElementById(\"m_login_signin_submit\").click()",
  };
}

std::vector<std::string> ScriptsLoginSiteNet(const std::string& usuario, const std::string& senha) {
  return {
      "document.getElementById(\"LOGON\").value = " + LiteralJavaScript(usuario) + ";",
      "document.getElementById(\"SENHA\").value = " + LiteralJavaScript(senha) + ";",
      "document.getElementById(\"acessar\").click()",
  };
}

std::string ScriptPreencherLogin(const std::string& campoUsuario, const std::string& usuario,
                                 const std::string& campoSenha, const std::string& senha) {
  return "(function () { try {"
         " var nu = " + LiteralJavaScript(campoUsuario) + ", vu = " + LiteralJavaScript(usuario) + ";"
         " var ns = " + LiteralJavaScript(campoSenha) + ", vs = " + LiteralJavaScript(senha) + ";"
         " for (var f = 0; f < document.forms.length; f++) {"
         "  var els = document.forms[f].elements;"
         "  for (var e = 0; e < els.length; e++) {"
         "   if (els[e].name === nu) els[e].value = vu;"
         "   if (els[e].name === ns) els[e].value = vs; } }"
         " } catch (erro) {} })();";
}

}  // namespace zandrino
