// A script file's bytes reach the engine as the text their UTF-8 spells: ASCII as it stands, other characters
// decoded, a byte that starts no character as U+FFFD.
#include <gtest/gtest.h>

#include "AlertingHost.h"
#include "ScriptHostImpl.h"
#include "html/page.h"

namespace zelora::html {
namespace {

TEST(ScriptText, FileBytesAreTheTextTheySpell) {
  const struct {
    const char* bytes;
    const char16_t* said;
  } cases[] = {
      {"alert('plain text, and more of it')", u"plain text, and more of it"},
      {"alert('caf\xC3\xA9 \xE2\x82\xAC')", u"caf\u00E9 \u20AC"},
      {"alert('\xFF')", u"\uFFFD"},  // within the first eight bytes
      {"alert('zz\xFF')", u"zz\uFFFD"},  // in the bytes after the last whole eight
      {"alert('\xF0\x9F\x98\x80'.length)", u"2"},  // outside the first plane: a surrogate pair
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    AlertingHost alerting;
    ScriptHost* host = alerting.host.get();
    ASSERT_TRUE(host);
    ComPtr<IHTMLDocument2> page;
    ASSERT_EQ(CreateDocumentFromText(u"<title>t</title>", u"http://127.0.0.1:8080/a", page.Out()), S_OK);
    ASSERT_EQ(host->RunBytes(Document::From(page.Get()), c.bytes, u"http://127.0.0.1:8080/a.js"), S_OK);
    EXPECT_EQ(alerting.alerts, std::vector<std::u16string>{c.said});
  }
}

}  // namespace
}  // namespace zelora::html
