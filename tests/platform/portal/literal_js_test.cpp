// LiteralJavaScript: the literal reads back as the same text and nothing in
// it can end the string or the <script> element around it.
#include <gtest/gtest.h>

#include "platform/portal/literal_js.h"

namespace zandrino {
namespace {

struct Caso {
  // Shown through SCOPED_TRACE, so a failure in the loop names its case.
  const char* nome;
  // Held as std::string, since the NUL case needs an explicit length: built from a plain C string,
  // "a\0b" would stop after "a".
  std::string valor;
  std::string literal;
};

TEST(LiteralJavaScript, EscapesEveryCharacterThatCouldBreakOut) {
  // The bytes E2 80 A8 and E2 80 A9 are U+2028 and U+2029 in UTF-8. The euro sign E2 82 AC and the
  // cut-off E2 80 share their first bytes and must pass through unchanged. In the separator case
  // the source literal is split before "b", because a hex escape would otherwise take the b as
  // another digit.
  const Caso casos[] = {
      {"plain", "operador1", "\"operador1\""},
      {"empty", "", "\"\""},
      {"double quote", "a\"b", "\"a\\\"b\""},
      {"single quote", "a'b", "\"a\\'b\""},
      {"backslash", "a\\b", "\"a\\\\b\""},
      {"backslash before quote", "\\\"", "\"\\\\\\\"\""},
      {"closing script", "</script><script>alert(1)</script>",
       "\"\\x3C/script\\x3E\\x3Cscript\\x3Ealert(1)\\x3C/script\\x3E\""},
      {"line breaks and tab", "a\r\nb\tc", "\"a\\r\\nb\\tc\""},
      {"control characters", std::string("a\x01\x1f\x7f", 4), "\"a\\x01\\x1F\\x7F\""},
      {"NUL", std::string("a\0b", 3), "\"a\\x00b\""},
      {"line and paragraph separators", "a\xE2\x80\xA8" "b\xE2\x80\xA9", "\"a\\u2028b\\u2029\""},
      {"accented letters kept", "Ação ção", "\"Ação ção\""},
      {"other E2 sequences kept", "\xE2\x82\xAC", "\"\xE2\x82\xAC\""},
      {"truncated E2 at the end", "a\xE2\x80", "\"a\xE2\x80\""},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    EXPECT_EQ(LiteralJavaScript(caso.valor), caso.literal);
  }
}

TEST(LiteralJavaScript, NoRawQuoteOrAngleBracketSurvivesInside) {
  const std::string hostil = "x'\"\\</script>\n\r\xE2\x80\xA8;alert(document.cookie)//";
  const std::string literal = LiteralJavaScript(hostil);
  // Drops the two delimiting quotes, which are the only ones allowed to stand unescaped.
  const std::string dentro = literal.substr(1, literal.size() - 2);
  for (std::size_t i = 0; i < dentro.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NE(dentro[i], '<');
    EXPECT_NE(dentro[i], '\n');
    EXPECT_NE(dentro[i], '\r');
    // A quote inside is always preceded by an odd run of backslashes.
    if (dentro[i] == '"' || dentro[i] == '\'') {
      std::size_t barras = 0;
      // Counts the backslashes directly before the quote. Pairs are escaped backslashes, so one
      // must be left over to escape the quote: \\\" has three and stays inside the string, while
      // \\" has two and would end it.
      for (std::size_t j = i; j > 0 && dentro[j - 1] == '\\'; --j) ++barras;
      EXPECT_EQ(barras % 2, 1u);
    }
  }
}

}  // namespace
}  // namespace zandrino
