// Applets, embedded files and objects: what they are announced with, where, whether they can be activated, and
// that an activated EMBED starts the separate browser with its address as the one argument.
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "PacketListing.h"

namespace zelora::test::dax {
namespace {

void ShowArguments(Page& page) {
  for (long m : {2L, 53L, 54L, 139L, 140L}) page.settings.PutMessage(m, CDaxString(Page::Tag(m, u":%s")));
}

struct Said {
  bool start;  // renderable at the element's start
  bool end;    // renderable at its end
  std::string text;
};

Said SayObject(Page& page, const char16_t* id) {
  CNodeProxy start(page.At(id));
  CNodeProxy end(page.At(id, true));
  Said said{start.IsRenderable(), end.IsRenderable(), ""};
  if (said.end) said.text = end.Render().ToUtf8();
  if (said.start) said.text = start.Render().ToUtf8();
  return said;
}

TEST(EmbeddedObjects, Texts) {
  Page page(
      "<base href='http://host/folder/'>"
      "<applet id=clock alt='Clock'></applet><applet id=inner>Inner <b>x</b></applet>"
      "<applet id=game title='Game'></applet><applet id=code code='Run.class'></applet>"
      "<object id=movie alt='<b>Movie</b> clip'></object><object id=typed type='video/x-ms-wmv'></object>"
      "<object id=nameless></object><object id=open alt='a <b unfinished'></object>"
      "<embed id=intro src=' clips/intro.swf '><embed id=song src='/music/songs/a.mid'>");
  ShowArguments(page);
  struct Case {
    const char16_t* id;
    bool start, end;
    const char* text;
  };
  const Case cases[] = {
      {u"clock", true, false, "<2:Clock>"},
      {u"inner", true, false, "<2:Inner <B>x</B>>"},
      {u"game", true, false, "<140:Game>"},
      {u"code", true, false, "<140:Run.class>"},
      {u"movie", false, true, "<53:Movie clip>"},
      {u"typed", false, true, "<53:video/x-ms-wmv>"},
      {u"nameless", false, true, "<54:>"},
      {u"open", false, true, "<53:a>"},
      {u"intro", true, true, "<54:>"},  // an EMBED has no content: one position, read by its start
      {u"song", true, true, "<53:songs/a.mid>"},
  };
  for (const Case& c : cases) {
    const Said said = SayObject(page, c.id);
    EXPECT_EQ(said.start, c.start) << Page::ToUtf8(c.id);
    EXPECT_EQ(said.end, c.end) << Page::ToUtf8(c.id);
    EXPECT_EQ(said.text, c.text) << Page::ToUtf8(c.id);
  }
  // Without the announcement of missing alternatives the untitled applet says nothing.
  page.settings.PutBool(ALT_NULL_ANNOUNCEMENT, 0);
  EXPECT_FALSE(SayObject(page, u"game").start);
  page.settings.PutBool(ALT_NULL_ANNOUNCEMENT, 1);
  page.settings.PutBool(ALT_EMPTY_ANNOUNCEMENT, 1);
  Page empty("<applet id=e alt=''></applet>");
  ShowArguments(empty);
  empty.settings.PutBool(ALT_EMPTY_ANNOUNCEMENT, 1);
  EXPECT_EQ(SayObject(empty, u"e").text, "<139:>");
}

TEST(EmbeddedObjects, ActivationFollowsTheSetting) {
  Page page("<applet id=a alt=x></applet><object id=o alt=y></object><embed id=e src='x.swf'>");
  for (long style : {0L, 1L, 2L}) {
    page.settings.PutInt(OBJECT_ACTIVATION_STYLE, style);
    for (const char16_t* id : {u"a", u"o"}) {
      CNodeProxy node(page.At(id, std::u16string_view(id) == u"o"));
      EXPECT_EQ(node.IsActivateable(DAXKEY_NONE), style) << style;
      EXPECT_EQ(node.GetAttributes().Has(CNodeAttributes::kLink), style == 1) << style;
      node.Activate(DAXKEY_NONE);  // the page's elements offer no accessible object: nothing happens
    }
    CNodeProxy embed(page.At(u"e"));
    EXPECT_EQ(embed.IsActivateable(DAXKEY_NONE), style);
  }
  EXPECT_TRUE(page.host->log.empty());  // nothing was clicked
  CNodeProxy object(page.At(u"o"));
  EXPECT_EQ(object.GetAttributes().eltClass, ELTCLASS_EmbededObject);
}

TEST(EmbeddedObjects, ActivatedEmbedStartsTheBrowserWithTheAddress) {
  const std::string dir = TempDir("embed");
  const std::string program = dir + "/browser";
  const std::string out = dir + "/arguments";
  {
    std::ofstream script(program);
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$0.tmp\"\nmv \"$0.tmp\" \"" << out
           << "\"\n";
  }
  chmod(program.c_str(), 0700);
  Page page("<embed id=e src='clip one.swf?a=1&b=\"2\";rm -rf x'>", u"http://host/dir/page.html");
  page.settings.PutString(IEXPLORE_PATH, CDaxString::FromUtf8(program));
  page.settings.PutInt(OBJECT_ACTIVATION_STYLE, 0);
  CNodeProxy embed(page.At(u"e"));
  embed.Activate(DAXKEY_NONE);
  page.settings.PutInt(OBJECT_ACTIVATION_STYLE, 1);
  embed.Activate(DAXKEY_NONE);
  std::string got;
  for (int i = 0; i < 500 && got.empty(); ++i) {
    std::ifstream in(out);
    if (in) got.assign(std::istreambuf_iterator<char>(in), {});
    if (got.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(got, "[http://host/dir/clip one.swf?a=1&b=\"2\";rm -rf x]\n");
}

TEST(EmbeddedObjects, SeparateBrowserTakesWebAddressesOnly) {
  const std::string dir = TempDir("embed-schemes");
  const std::string program = dir + "/browser";
  const std::string out = dir + "/arguments";
  {
    std::ofstream script(program);
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done >> \"" << out << "\"\n";
  }
  chmod(program.c_str(), 0700);
  Page page("<p>x</p>");
  page.settings.PutString(IEXPLORE_PATH, CDaxString::FromUtf8(program));
  for (const char16_t* refused :
       {u"file:///home/user/Downloads/run.desktop", u"FILE:/etc/passwd", u"javascript:alert(1)",
        u"data:text/html,<script>x</script>", u"mailto:a@b", u"smb://host/share", u"http:/etc/passwd",
        u"http:///etc/passwd", u"-e/bin/sh", u"--help"})
    page.dom->OpenInSeparateBrowser(CDaxString(refused));
  page.dom->OpenInSeparateBrowser(CDaxString(u"HTTPS://host/end"));
  std::string got;
  for (int i = 0; i < 500 && got.find("end]") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    if (in) got.assign(std::istreambuf_iterator<char>(in), {});
  }
  EXPECT_EQ(got, "[HTTPS://host/end]\n");
}

TEST(EmbeddedObjects, SeparateBrowserRefusesLongAndBareAddresses) {
  Page page("<p>x</p>");
  page.settings.PutString(IEXPLORE_PATH, CDaxString(u"/nonexistent/browser"));
  const std::u16string fits = u"http://h/" + std::u16string(255 - 21 - 9, u'a');  // 255 with the program
  EXPECT_NO_THROW(page.dom->OpenInSeparateBrowser(CDaxString(fits)));
  EXPECT_THROW(page.dom->OpenInSeparateBrowser(CDaxString(fits + u"a")), CDomException);
  EXPECT_NO_THROW(page.dom->OpenInSeparateBrowser(CDaxString(u"evil")));  // no scheme: nothing is started
}

}  // namespace
}  // namespace zelora::test::dax
