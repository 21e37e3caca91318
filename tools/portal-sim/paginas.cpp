#include "paginas.h"

namespace portal_sim {

std::string EscaparHtml(const std::string& texto) {
  std::string saida;
  for (char c : texto) {
    switch (c) {
      case '&': saida += "&amp;"; break;
      case '<': saida += "&lt;"; break;
      case '>': saida += "&gt;"; break;
      case '"': saida += "&quot;"; break;
      case '\'': saida += "&#39;"; break;
      default: saida += c;
    }
  }
  return saida;
}

std::string Pagina(const std::string& titulo, const std::string& nome, const std::string& corpo) {
  return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + EscaparHtml(titulo) +
         "</title></head>\n<body>\n" + corpo + "\n<img alt=\"\" width=\"1\" height=\"1\" src=\"/__sim/pronto?pagina=" +
         nome + "\">\n</body></html>\n";
}

std::string LoginACP() {
  return Pagina("ACP - Acesso do associado", "login-acp",
                "<h1>Acesso do associado</h1>\n"
                "<form method=\"post\" action=\"/acp/entrar\">\n"
                "<input type=\"text\" name=\"login_usuario\">\n"
                "<input type=\"password\" name=\"login_senha\">\n"
                "<button type=\"submit\" id=\"m_login_signin_submit\">Entrar</button>\n"
                "</form>");
}

std::string LogonSiteNet() {
  return Pagina("Serasa SiteNet - Logon", "logon-sitenet",
                "<h1>SiteNet</h1>\n"
                "<form method=\"post\" action=\"/Logon/entrar\">\n"
                "<input type=\"text\" id=\"LOGON\" name=\"LOGON\">\n"
                "<input type=\"password\" id=\"SENHA\" name=\"SENHA\">\n"
                "<input type=\"submit\" id=\"acessar\" value=\"Acessar\">\n"
                "</form>\n"
                // Relative references, as the real report pages have them.
                "<link rel=\"stylesheet\" href=\"css/relato.css\">\n"
                "<img alt=\"\" src=\"images/logo.png\">");
}

std::string LoginTransacional() {
  return Pagina("Boa Vista - Login", "login-transacional",
                "<h1>Boa Vista transacional</h1>\n"
                "<form method=\"post\" action=\"/transacional/entrar.php\">\n"
                "<input type=\"text\" name=\"cd_usuario\">\n"
                "<input type=\"password\" name=\"cd_senha\">\n"
                "<input type=\"submit\" value=\"Entrar\">\n"
                "</form>\n"
                // Sends the form once the browser window has filled both
                // fields, so the fill shows in the recorded request.
                "<script>setInterval(function () {\n"
                " var f = document.forms[0];\n"
                " if (!f.dataset.enviado && f.cd_usuario.value && f.cd_senha.value) {\n"
                "  f.dataset.enviado = 1; f.submit(); } }, 200);</script>");
}

}  // namespace portal_sim
