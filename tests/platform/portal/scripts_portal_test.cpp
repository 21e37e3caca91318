// The scripts typed into the portals: the field names and the order the
// portals need, and the values only as escaped literals.
#include <gtest/gtest.h>

#include "platform/portal/scripts_portal.h"

namespace zandrino {
namespace {

constexpr const char* kHostil = "p'\"\\</script>";
constexpr const char* kHostilLiteral = "\"p\\'\\\"\\\\\\x3C/script\\x3E\"";

TEST(ScriptsPortal, AcpLogInFillsUserThenPasswordThenClicks) {
  const auto scripts = ScriptsLoginACP("op\"1", kHostil);
  // ASSERT rather than EXPECT, because the lines below index the vector and must not run on a
  // shorter one.
  ASSERT_EQ(scripts.size(), 3u);
  EXPECT_EQ(scripts[0], "document.getElementsByName(\"login_usuario\")[0].value = \"op\\\"1\";");
  EXPECT_EQ(scripts[1], std::string("document.getElementsByName(\"login_senha\")[0].value = ") + kHostilLiteral + ";");
  EXPECT_EQ(scripts[2], "document.getElementById(\"m_login_signin_submit\").click()");
}

TEST(ScriptsPortal, SiteNetLogInUsesTheIdsLogonSenhaAcessar) {
  const auto scripts = ScriptsLoginSiteNet("u", kHostil);
  ASSERT_EQ(scripts.size(), 3u);
  EXPECT_EQ(scripts[0], "document.getElementById(\"LOGON\").value = \"u\";");
  EXPECT_EQ(scripts[1], std::string("document.getElementById(\"SENHA\").value = ") + kHostilLiteral + ";");
  EXPECT_EQ(scripts[2], "document.getElementById(\"acessar\").click()");
}

TEST(ScriptsPortal, AcpFirstPageSetsTheEntityCookieAndPostsTheAssociateForm) {
  // The address carries a quote so that the check on f.action proves it is escaped like any typed
  // value.
  const auto scripts = ScriptsPrimeiraPaginaACP("http://127.0.0.1:9/\"x");
  ASSERT_EQ(scripts.size(), 3u);
  EXPECT_EQ(scripts[0], "document.cookie = \"entidade=00080000\";");
  // The form script is checked by fragments, so its other statements can change without touching
  // this test. The cookie and submit scripts are compared whole.
  EXPECT_NE(scripts[1].find("f.id = \"dynForm\""), std::string::npos);
  EXPECT_NE(scripts[1].find("f.action = \"http://127.0.0.1:9/\\\"x\";"), std::string::npos);
  EXPECT_NE(scripts[1].find("[\"login_operacao\", \"9\"], [\"entidade\", \"00080000\"]"), std::string::npos);
  EXPECT_EQ(scripts[2], "document.getElementById(\"dynForm\").submit();");
}

TEST(ScriptsPortal, LogInFillerCarriesNamesAndValuesAsLiterals) {
  // Arguments go as name, value, name, value; the variables nu/vu and ns/vs in the script show
  // that the pairs are not swapped.
  const std::string script = ScriptPreencherLogin("cd_usuario", "u", "cd_senha", kHostil);
  EXPECT_NE(script.find("var nu = \"cd_usuario\", vu = \"u\";"), std::string::npos);
  EXPECT_NE(script.find(std::string("var ns = \"cd_senha\", vs = ") + kHostilLiteral + ";"), std::string::npos);
  EXPECT_EQ(script.find("</script>"), std::string::npos);
}

}  // namespace
}  // namespace zandrino
