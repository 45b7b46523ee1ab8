// Favourites from the keyboard: the export page, adding a shortcut, deleting the favourite or folder under the
// reading position, and the file names made from page titles.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "browser/reader/Announcer.h"
#include "browser/reader/Favorites.h"
#include "browser/reader/LineCursor.h"
#include "testsupport/ReaderDoubles.h"
#include "speech_services/lines/NodePosition.h"
#include "speech_services/settings/Settings.h"
#include "testsupport/Support.h"
#include "win/files.h"
#include "win/registry.h"
#include "win/station.h"

namespace {

namespace fs = std::filesystem;
using zelora::com::ComPtr;
using zelora::test::Calls;
using zelora::test::FakeBrowser;
using zelora::test::FakeDaxNode;
using zelora::test::FakeSummary;
using zelora::test::RecordingFrame;
using zelora::test::RecordingGraphicsView;
using zelora::test::RecordingOutput;

void Write(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path) << text;
}

std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Shortcut(const std::string& path, const std::string& url) {
  Write(path, "[DEFAULT]\r\nBASEURL=" + url + "\r\n[InternetShortcut]\r\nURL=" + url + "\r\n");
}

class Favorites : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = zelora::test::TempDir("favorites");
    programDir_ = zelora::station::ProgramDir();
    outside_ = zelora::test::TempDir("outside");
    // The user's shell folder, with a variable the platform expands.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
                              0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    setenv("ZELORA_TEST_FAVORITES", root_.c_str(), 1);
    const char value[] = "%ZELORA_TEST_FAVORITES%";
    RegSetValueExA(key, "Favorites", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(value), sizeof value);
    RegCloseKey(key);
    settings_.SetString(StringSetting::kProgramFolder, programDir_ + "/");
    announcer_.AddShowOutput(&shown_);
    browser_->summary = static_cast<IDispatch*>(summary_.Get());
  }

  std::string Said() const {
    std::string s;
    for (const std::string& c : shown_.calls)
      if (c.rfind("set 2:", 0) == 0) s += c.substr(6, c.size() - 7) + "\n";
    return s;
  }
  // Puts the reading position on a node that renders `text`, a link or not.
  void PointAt(const std::u16string& text, bool link) {
    node_ = zelora::com::Make<FakeDaxNode>();
    node_->text = text;
    node_->attributes->link = link ? 1 : 0;
    cursor_.MoveTo(CNodePosition(node_.Get(), 0, 0, 0), 0x3);
  }

  std::string root_, programDir_, outside_;
  CSettings settings_;
  CAnnouncer announcer_;
  RecordingOutput shown_;
  ComPtr<FakeBrowser> browser_ = zelora::com::Make<FakeBrowser>();
  ComPtr<FakeSummary> summary_ = zelora::com::Make<FakeSummary>();
  CLineCursor cursor_;
  ComPtr<FakeDaxNode> node_;
  RecordingFrame frame_;
  RecordingGraphicsView view_;
  CFavorites favorites_{&settings_, &announcer_, browser_.Get(), &cursor_, &frame_, &view_};
};

TEST_F(Favorites, ExportListsShortcutsThenFoldersByNameEscapedAndEntersNoLink) {
  Shortcut(root_ + "/b.url", "http://b.example/?x=1&y=\"2\"");
  Shortcut(root_ + "/Tom & Jerry.url", "https://t.example/");
  Shortcut(root_ + "/script.url", "javascript:alert(1)");
  Shortcut(root_ + "/.hidden.url", "http://hidden.example/");
  Write(root_ + "/notes.txt", "not a favourite");
  Shortcut(root_ + "/Zeta/z.url", "ftp://z.example/");
  fs::create_directory(root_ + "/alpha");
  Shortcut(root_ + "/.private/p.url", "file:///p.html");
  Shortcut(outside_ + "/secret.url", "http://secret.example/");
  fs::create_directory_symlink(outside_, root_ + "/linked");

  favorites_.ExportFavorites();
  const std::string file = programDir_ + "/favorites.htm";
  EXPECT_EQ(view_.calls, (Calls{"navigate " + file}));
  // The program folder is never written: the page lands in the user's data folder.
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(fs::exists(zelora::station::DataDir() + "/favorites.htm"));
  FILE* f = zelora::win::OpenFile(file.c_str(), "r");
  ASSERT_TRUE(f);
  std::string text;
  for (int c; (c = fgetc(f)) != EOF;) text += static_cast<char>(c);
  fclose(f);
  EXPECT_EQ(text,
            "<TITLE>Favorites</TITLE>\n<H1>Favorites</H1><DL>\n"
            "<DT><A HREF=\"http://b.example/?x=1&amp;y=&quot;2&quot;\" >b</A>\n"
            "<DT>script\n"
            "<DT><A HREF=\"https://t.example/\" >Tom &amp; Jerry</A>\n"
            "<DT><H3>.private</H3>\n<DL><P>\n<DT><A HREF=\"file:///p.html\" >p</A>\n</DL><P>\n"
            "<DT><H3>alpha</H3>\n<DL><P>\n</DL><P>\n"
            "<DT><H3>Zeta</H3>\n<DL><P>\n<DT><A HREF=\"ftp://z.example/\" >z</A>\n</DL><P>\n"
            "</DL>\n");
}

TEST_F(Favorites, AddWritesAWholeShortcutOnceAndRefusesADuplicate) {
  summary_->title = u"  What: now?  ";
  favorites_.AddFavorite("http://page.example/");
  const std::string path = root_ + "/What now.url";
  EXPECT_EQ(Read(path), "[DEFAULT]\r\nBASEURL=http://page.example/\r\n\r\n[InternetShortcut]\r\nURL=http://page.example/\r\n");
  favorites_.AddFavorite("http://other.example/");
  EXPECT_NE(Read(path).find("page.example"), std::string::npos);  // kept
  summary_->title = u"";
  favorites_.AddFavorite("http://untitled.example/");
  EXPECT_TRUE(fs::exists(root_ + "/Untitled.url"));
  // An address that would break the file's lines leaves no shortcut behind.
  summary_->title = u"Broken";
  favorites_.AddFavorite("http://a.example/\r\n[Other]");
  EXPECT_FALSE(fs::exists(root_ + "/Broken.url"));
  // A page opened with a password in its address is kept without it; the user name stays.
  summary_->title = u"Mail";
  favorites_.AddFavorite("https://ann:s3cret@mail.example/inbox?at=x@y");
  EXPECT_EQ(Read(root_ + "/Mail.url"), "[DEFAULT]\r\nBASEURL=https://ann@mail.example/inbox?at=x@y\r\n\r\n"
                                       "[InternetShortcut]\r\nURL=https://ann@mail.example/inbox?at=x@y\r\n");
  EXPECT_EQ(Said(),
            "Added to favorites: What now\nA favorite named What now exists already.\n"
            "Added to favorites: Untitled\nThe favorite could not be saved.\nAdded to favorites: Mail\n");
  EXPECT_EQ(frame_.calls, (Calls(5, "favorites menu")));
}

TEST_F(Favorites, ExportPageIsRecognisedByItsFileNotBySubstring) {
  const std::string file = programDir_ + "/favorites.htm";
  struct {
    std::string address;
    bool shown;
  } cases[] = {
      {file, true},
      {"  " + file + " ", true},
      {"file://" + file, true},
      {"FILE://localhost" + file + "#top", true},
      {"file://" + programDir_ + "/favorites%2Ehtm", true},
      {programDir_ + "/sub/../FAVORITES.HTM", true},
      {"http://example.com/?x=" + file, false},
      {"file://otherhost" + file, false},
      {file + ".bak", false},
      {"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CFavorites::IsExportAddress(c.address, favorites_.ExportFile()), c.shown) << c.address;

  // On another page the Add chord adds; on the exported page it deletes under the reading position.
  summary_->title = u"Page";
  frame_.address = ("http://example.com/?x=" + file).c_str();
  favorites_.AddOrDeleteFavorite();
  EXPECT_TRUE(fs::exists(root_ + "/Page.url"));
  frame_.address = ("file://" + file).c_str();
  PointAt(u"Page", true);
  favorites_.AddOrDeleteFavorite();
  EXPECT_FALSE(fs::exists(root_ + "/Page.url"));
}

TEST(FavoritesNames, MakeFileNameDropsWhatAFileNameCannotHold) {
  const struct {
    const char* text;
    const char* name;
  } cases[] = {
      {"a\"b*c/d:e<f>g?h\\i|j", "abcdefghij"},
      {"..hidden.page", "hidden.page"},
      {"tab\there\x01", "tabhere"},
      {"Caf\xE9 & co.", "Caf\xE9 & co."},
      {"???", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CFavorites::MakeFileName(c.text), c.name) << c.text;
}

TEST_F(Favorites, DeleteRemovesTheFavoriteUnderThePositionAndRewritesThePage) {
  Shortcut(root_ + "/Sub/news.url", "http://news.example/");
  Shortcut(root_ + "/keep.url", "http://keep.example/");
  PointAt(u" news ", true);
  favorites_.DeleteFavorite();
  EXPECT_FALSE(fs::exists(root_ + "/Sub/news.url"));
  EXPECT_TRUE(fs::exists(root_ + "/keep.url"));
  EXPECT_EQ(Said(), "Favorite deleted: " + root_ + "\\Sub\\news.url\n");
  EXPECT_EQ(view_.calls, (Calls{"navigate " + programDir_ + "/favorites.htm"}));
  EXPECT_EQ(frame_.calls, (Calls{"favorites menu"}));

  // A name that matches nothing changes nothing and says nothing.
  PointAt(u"missing", true);
  favorites_.DeleteFavorite();
  EXPECT_EQ(Said(), "Favorite deleted: " + root_ + "\\Sub\\news.url\n");
}

TEST_F(Favorites, DeleteRefusesAConflictAndAsksBeforeANonEmptyFolder) {
  Shortcut(root_ + "/dup.url", "http://1.example/");
  Shortcut(root_ + "/Other/DUP.url", "http://2.example/");
  PointAt(u"dup", true);
  favorites_.DeleteFavorite();
  EXPECT_TRUE(fs::exists(root_ + "/dup.url"));
  EXPECT_TRUE(fs::exists(root_ + "/Other/DUP.url"));
  EXPECT_EQ(Said(), "dup.url is in the favorites more than once. Nothing was deleted.\n");

  PointAt(u"Other", false);
  frame_.confirmAnswer = false;
  favorites_.DeleteFavorite();
  EXPECT_TRUE(fs::exists(root_ + "/Other/DUP.url"));
  ASSERT_EQ(frame_.calls.size(), 1u);
  EXPECT_EQ(frame_.calls[0], "confirm The folder " + root_ + "\\Other is not empty. Delete it with everything in it?");
  frame_.confirmAnswer = true;
  favorites_.DeleteFavorite();
  EXPECT_FALSE(fs::exists(root_ + "/Other"));
  EXPECT_TRUE(fs::exists(root_ + "/dup.url"));

  fs::create_directory(root_ + "/Empty");
  frame_.calls.clear();
  PointAt(u"Empty", false);
  favorites_.DeleteFavorite();
  EXPECT_FALSE(fs::exists(root_ + "/Empty"));
  EXPECT_EQ(frame_.calls, (Calls{"favorites menu"}));  // an empty folder goes without a question
}

TEST_F(Favorites, LinkedFoldersAreRemovedAsLinksAndNeverEntered) {
  Shortcut(outside_ + "/victim.url", "http://victim.example/");
  fs::create_directory_symlink(outside_, root_ + "/linked");
  fs::create_directory(root_ + "/Tree");
  fs::create_directory_symlink(outside_, root_ + "/Tree/inner");
  Shortcut(root_ + "/Tree/t.url", "http://t.example/");
  frame_.confirmAnswer = true;

  PointAt(u"victim", true);  // only reachable through a link: not found
  favorites_.DeleteFavorite();
  PointAt(u"Tree", false);  // a folder holding a link
  favorites_.DeleteFavorite();
  PointAt(u"linked", false);  // the link itself
  favorites_.DeleteFavorite();
  EXPECT_FALSE(fs::exists(root_ + "/Tree"));
  EXPECT_FALSE(fs::is_symlink(root_ + "/linked"));
  EXPECT_TRUE(fs::exists(outside_ + "/victim.url"));
  EXPECT_EQ(Said(), "Folder deleted: " + root_ + "\\Tree\nFolder deleted: " + root_ + "\\linked\n");

  // Nothing outside the Favorites folder is removed, nor the folder itself.
  EXPECT_FALSE(CFavorites::RemoveFolderTree(outside_, root_));
  EXPECT_FALSE(CFavorites::RemoveFolderTree(root_, root_));
  EXPECT_FALSE(CFavorites::RemoveFolderTree(root_ + "/../" + fs::path(outside_).filename().string(), root_));
  EXPECT_TRUE(fs::exists(outside_ + "/victim.url"));
}

}  // namespace
