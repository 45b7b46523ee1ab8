// What the browser control adds to its documents for the program that hosts it: execCommand "SelectAll" and
// "SaveAs", the document's window and command target (view source), and content that is not shown in place
// but offered to the desktop's program.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "testsupport/BrowserTestSupport.h"
#include "testsupport/LocalServer.h"
#include "win/registry.h"
#include "win/station.h"
#include "win/text.h"
#include "testsupport/Support.h"

using namespace zelora::test::html;

namespace {

using zelora::test::ReadAll;

std::u16string Wide(const std::string& s) { return zelora::win::Utf8ToWide(s); }

unsigned ModeOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

HRESULT Exec(IHTMLDocument2* doc, const char16_t* command, VARIANT value, VARIANT_BOOL* done,
             VARIANT_BOOL showUI = VARIANT_FALSE) {
  ComBstr name(command);
  return doc->execCommand(name.Get(), showUI, value, done);
}

VARIANT NoValue() {
  VARIANT v;
  v.vt = VT_EMPTY;
  return v;
}

class DocumentCommandsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { setenv("no_proxy", "127.0.0.1", 1); }

  LocalServer server;
};

TEST_F(DocumentCommandsTest, SelectAllAndSaveAs) {
  ComPtr<IWebBrowser2> b = NewBrowser();
  ASSERT_TRUE(Go(b.Get(), FileUrl("main.html")));
  ComPtr<IHTMLDocument2> doc = Doc(b.Get());
  const std::string source = ReadAll(zelora::test::Fixture("html/browser/main.html"));

  VARIANT_BOOL done = VARIANT_FALSE;
  ASSERT_EQ(Exec(doc.Get(), u"selectall", NoValue(), &done), S_OK);  // names in any case
  EXPECT_EQ(done, VARIANT_TRUE);
  ComPtr<IHTMLSelectionObject> selection;
  ASSERT_EQ(doc->get_selection(selection.Out()), S_OK);
  EXPECT_EQ(Get(selection.Get(), &IHTMLSelectionObject::get_type), u"Text");

  // SaveAs: to the named file; without one only through the host's chooser; cancelled is no failure.
  const std::string folder = zelora::test::TempDir("saved");
  std::u16string chosen;
  int asked = 0;
  zelora::html::BrowserUi ui;
  ui.chooseSaveFile = [&](const std::u16string& suggested, std::u16string* path) {
    ++asked;
    EXPECT_EQ(suggested, u"main.html");
    *path = chosen;
    return !chosen.empty();
  };
  struct Case {
    const char* name;
    bool named;            // the file name given as the value
    bool ui;               // a chooser set and the user interface asked for
    const char* chosen;    // what the chooser answers (empty: cancelled)
    HRESULT hr;
    VARIANT_BOOL done;
    const char* written;   // the file that holds the source after
  } cases[] = {
      {"named", true, false, "", S_OK, VARIANT_TRUE, "named.html"},
      {"no name, no chooser", false, false, "", E_FAIL, VARIANT_FALSE, nullptr},
      {"chooser", false, true, "chosen.html", S_OK, VARIANT_TRUE, "chosen.html"},
      {"chooser cancelled", false, true, "", S_OK, VARIANT_FALSE, nullptr},
  };
  // A file beside the chosen one whose name only adds to it is another file, kept as it is.
  std::ofstream(folder + "/chosen.html.part") << "kept";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(zelora::html::SetBrowserUi(b.Get(), c.ui ? ui : zelora::html::BrowserUi{}), S_OK);
    chosen = *c.chosen ? Wide(folder + "/" + c.chosen) : u"";
    const int before = asked;
    ComVariant name(Wide(folder + "/named.html"));
    VARIANT value = NoValue();
    if (c.named) value = name;
    done = VARIANT_TRUE;
    EXPECT_EQ(Exec(doc.Get(), u"SaveAs", value, &done, c.ui ? VARIANT_TRUE : VARIANT_FALSE), c.hr);
    EXPECT_EQ(done, c.done);
    EXPECT_EQ(asked - before, c.ui ? 1 : 0);
    if (c.written) {
      const std::string path = folder + "/" + c.written;
      EXPECT_EQ(ReadAll(path), source);  // as it was received
      EXPECT_EQ(ModeOf(path), 0600u);
    }
  }
  EXPECT_EQ(ReadAll(folder + "/chosen.html.part"), "kept");
  const auto files = std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator());
  EXPECT_EQ(files, 3);  // named.html, chosen.html and the other file: no temporary file left behind
  EXPECT_EQ(Exec(doc.Get(), u"Bold", NoValue(), &done), E_INVALIDARG);
  EXPECT_EQ(done, VARIANT_FALSE);
}

TEST_F(DocumentCommandsTest, WindowAndViewSource) {
  ComPtr<IWebBrowser2> b = NewBrowser();
  ASSERT_TRUE(Go(b.Get(), FileUrl("main.html")));
  ComPtr<IHTMLDocument2> doc = Doc(b.Get());

  ComPtr<IOleWindow> window = As<IOleWindow>(doc.Get());
  ASSERT_TRUE(window);
  HWND hwnd = nullptr;
  EXPECT_EQ(window->GetWindow(&hwnd), S_OK);
  EXPECT_EQ(hwnd, zelora::html::GetPageWindow(b.Get()));
  EXPECT_FALSE(As<IOleWindow>(ElementIn(b.Get(), u"text").Get()));  // the document's only

  ComPtr<IOleCommandTarget> target = As<IOleCommandTarget>(doc.Get());
  ASSERT_TRUE(target);
  EXPECT_EQ(target->Exec(&IID_IUnknown, HTMLID_VIEWSOURCE, 0, nullptr, nullptr), OLECMDERR_E_UNKNOWNGROUP);
  EXPECT_EQ(target->Exec(&CGID_MSHTML, 9999, 0, nullptr, nullptr), OLECMDERR_E_NOTSUPPORTED);
  OLECMD query[2] = {{HTMLID_VIEWSOURCE, 0}, {9999, 7}};
  ASSERT_EQ(target->QueryStatus(&CGID_MSHTML, 2, query, nullptr), S_OK);
  EXPECT_EQ(query[0].cmdf, static_cast<DWORD>(OLECMDF_SUPPORTED | OLECMDF_ENABLED));
  EXPECT_EQ(query[1].cmdf, 0u);

  // The source goes to a private text file and is shown as the page, as plain text.
  ASSERT_EQ(target->Exec(&CGID_MSHTML, HTMLID_VIEWSOURCE, 0, nullptr, nullptr), S_OK);
  ASSERT_TRUE(Wait(b.Get()));
  const std::string path = zelora::station::DataDir() + "/source.txt";
  EXPECT_EQ(ReadAll(path), ReadAll(zelora::test::Fixture("html/browser/main.html")));
  EXPECT_EQ(ModeOf(path), 0600u);
  EXPECT_EQ(Narrow(Location(b.Get())), "file://" + path);
  ComPtr<IHTMLElementCollection> pre = ByTag(Doc(b.Get()).Get(), u"PRE");
  ASSERT_EQ(Length(pre.Get()), 1);
  EXPECT_NE(Get(Item(pre.Get(), 0).Get(), &IHTMLElement::get_innerText).find(u"<title>Main</title>"),
            std::u16string::npos);
}

TEST_F(DocumentCommandsTest, ContentNotShownIsOfferedToTheDesktopProgram) {
  // A stand-in for xdg-open that notes what it was given.
  const std::string bin = zelora::test::TempDir("bin");
  const std::string opened = bin + "/opened";
  {
    std::ofstream script(bin + "/xdg-open");
    script << "#!/bin/sh\necho \"$1\" >> '" << opened << "'\n";
  }
  chmod((bin + "/xdg-open").c_str(), 0700);
  const std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", (bin + ":" + oldPath).c_str(), 1);

  // ".zelx" is registered as not browsed in place (what the program's file-type guard writes).
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, ".zelx", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("zelxfile"), 9);
  RegCloseKey(key);
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "zelxfile", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const DWORD flags = 8;
  RegSetValueExA(key, "BrowserFlags", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&flags), sizeof flags);
  RegCloseKey(key);

  ComPtr<IWebBrowser2> b = NewBrowser();
  std::vector<std::u16string> offered;
  bool answer = true;
  zelora::html::BrowserUi ui;
  ui.confirmOpen = [&](const std::u16string& url, const std::u16string& name) {
    offered.push_back(url + u" " + name);
    return answer;
  };
  ASSERT_EQ(zelora::html::SetBrowserUi(b.Get(), ui), S_OK);
  const std::string downloads = zelora::station::DataDir() + "/downloads/";

  struct Case {
    const char* path;
    bool yes;
    const char* file;  // offered under this name; null: shown in place
  } cases[] = {
      {"/typed/report.pdf?application/pdf", true, "report.pdf"},
      {"/typed/report.pdf?application/pdf", true, "report-2.pdf"},  // the earlier one is kept
      {"/typed/a%20b%2F..%2Fc.zip?application/zip", true, "a_b_.._c.zip"},  // nothing but the name
      {"/typed/nul%00.pdf?application/pdf", true, "nul_.pdf"},
      {"/typed/.hidden?audio/mpeg", true, "hidden"},
      {"/typed/declined.pdf?application/pdf", false, "declined.pdf"},
      {"/typed/page.zelx?text/html", true, "page.zelx"},  // registered as not in place
      {"/typed/notes.txt?text/plain", true, nullptr},
      {"/typed/picture.png?image/png", true, nullptr},
  };
  int opens = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_TRUE(Go(b.Get(), FileUrl("main.html")));
    EventLog log(b.Get());
    offered.clear();
    answer = c.yes;
    ASSERT_TRUE(Go(b.Get(), server.Url(c.path)));
    if (!c.file) {
      EXPECT_TRUE(offered.empty());
      EXPECT_EQ(Location(b.Get()), server.Url(c.path));
      continue;
    }
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0], server.Url(c.path) + u" " + Wide(c.file));
    // The page shown stays; the load ends without a new document.
    EXPECT_EQ(Title(b.Get()), u"Main");
    EXPECT_EQ(log.Count(DISPID_NAVIGATECOMPLETE2), 0);
    EXPECT_EQ(log.Count(DISPID_DOWNLOADCOMPLETE), 1);
    const std::string path = downloads + c.file;
    if (!c.yes) {
      EXPECT_EQ(ModeOf(path), 0u);  // nothing written
      continue;
    }
    EXPECT_EQ(ReadAll(path), std::string("content of ") + std::string(c.path + 7, strchr(c.path, '?')));
    EXPECT_EQ(ModeOf(path), 0600u);
    if (std::string(c.file) == "report.pdf") std::ofstream(path) << "the earlier download";
    ++opens;
    // The desktop's program is started with the file (wait generously: it is a process of its own).
    std::string seen;
    for (int i = 0; i < 300 && std::count(seen.begin(), seen.end(), '\n') < opens; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      seen = ReadAll(opened);
    }
    EXPECT_NE(seen.find(path + "\n"), std::string::npos);
  }

  EXPECT_EQ(ReadAll(downloads + "report.pdf"), "the earlier download");

  // A frame of a page never asks: its content is simply not shown.
  const std::string page = zelora::test::TempDir("pages") + "/framed.html";
  std::ofstream(page) << "<html><head><title>Framed</title></head><body><iframe src=\""
                      << Narrow(server.Url("/typed/inner.pdf?application/pdf")) << "\"></iframe></body></html>";
  offered.clear();
  ASSERT_TRUE(Go(b.Get(), Wide("file://" + page)));
  EXPECT_EQ(Title(b.Get()), u"Framed");
  EXPECT_TRUE(offered.empty());
  setenv("PATH", oldPath.c_str(), 1);
}

}  // namespace
