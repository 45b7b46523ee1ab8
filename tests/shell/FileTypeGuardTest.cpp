// The file-type guard: the extension of an address, the change of a non-HTML type for one navigation and the
// exact restore of the type's own values (also after a process that ended in between, at the next start).
#include <unistd.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "browser/shell/system/FileTypeGuard.h"
#include "testsupport/Support.h"
#include "win/registry.h"

namespace {

using Value = std::pair<DWORD, std::vector<BYTE>>;  // type and bytes

constexpr const char* kTemp = "Software\\Orv\\Zelora 3.04\\temp";

void Put(HKEY root, const char* key, const char* name, DWORD type, std::vector<BYTE> data) {
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyExA(root, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(k, name, 0, type, data.data(), static_cast<DWORD>(data.size())), ERROR_SUCCESS);
  RegCloseKey(k);
}
void PutText(HKEY root, const char* key, const char* name, const std::string& text) {
  std::vector<BYTE> data(text.begin(), text.end());
  data.push_back(0);
  Put(root, key, name, REG_SZ, data);
}
std::optional<Value> Get(HKEY root, const char* key, const char* name) {
  HKEY k = nullptr;
  if (RegOpenKeyExA(root, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return std::nullopt;
  DWORD type = 0, size = 256;
  std::vector<BYTE> data(size);
  const LONG r = RegQueryValueExA(k, name, nullptr, &type, data.data(), &size);
  RegCloseKey(k);
  if (r != ERROR_SUCCESS) return std::nullopt;
  data.resize(size);
  return Value{type, data};
}
bool KeyExists(HKEY root, const char* key) {
  HKEY k = nullptr;
  if (RegOpenKeyExA(root, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  RegCloseKey(k);
  return true;
}
std::vector<BYTE> Le(DWORD v) { return {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)}; }

// Each test's types, as the shell registers them: EditFlags of several value types, with and without
// BrowserFlags.
void RegisterTypes() {
  RegDeleteTreeA(HKEY_CLASSES_ROOT, nullptr);
  RegDeleteTreeA(HKEY_CURRENT_USER, "Software");
  PutText(HKEY_CLASSES_ROOT, ".pdf", nullptr, "Acro.Document");
  PutText(HKEY_CLASSES_ROOT, ".pdf", "Content Type", "application/PDF");
  Put(HKEY_CLASSES_ROOT, "Acro.Document", "EditFlags", REG_DWORD, Le(0x10000));  // no BrowserFlags
  PutText(HKEY_CLASSES_ROOT, ".zip", nullptr, "CompressedFolder");
  Put(HKEY_CLASSES_ROOT, "CompressedFolder", "EditFlags", REG_BINARY, {0, 0, 0, 0, 7, 9});
  Put(HKEY_CLASSES_ROOT, "CompressedFolder", "BrowserFlags", REG_DWORD, Le(0x20));
  PutText(HKEY_CLASSES_ROOT, ".mp3", nullptr, "mp3file");  // a type without EditFlags
  PutText(HKEY_CLASSES_ROOT, "mp3file", nullptr, "Sound");
  PutText(HKEY_CLASSES_ROOT, ".txt", nullptr, "txtfile");
  PutText(HKEY_CLASSES_ROOT, ".txt", "Content Type", "text/plain");
  Put(HKEY_CLASSES_ROOT, "txtfile", "EditFlags", REG_BINARY, Le(0x30000));
  PutText(HKEY_CLASSES_ROOT, ".htmx", nullptr, "htmxfile");
  PutText(HKEY_CLASSES_ROOT, ".htmx", "Content Type", "application/x-htmx");
  Put(HKEY_CLASSES_ROOT, "htmxfile", "EditFlags", REG_BINARY, Le(5));
  PutText(HKEY_CLASSES_ROOT, ".bad", "Content Type", "application/bad");  // no program id
}

TEST(FileTypeGuard, ExtensionIsTakenFromThePathOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://example.org/doc/Report.PDF", "pdf"},
      {"https://example.org/index.html", "html"},
      {"http://www.example.com", ""},                     // no path: the host's last part is no extension
      {"http://www.example.com/", ""},
      {"http://example.org/get.php?file=a.pdf", "php"},  // the query is cut first
      {"http://example.org/a.pdf#part.2", "pdf"},        // and the fragment
      {"http://example.org/page#x.pdf", ""},
      {"http://example.org/v1.2/readme", ""},            // a dot in a folder name
      {"file:///C:/dir/x.Doc", "doc"},                   // scheme, then a drive letter
      {"C:\\dir\\file.zip", "zip"},
      {"file://C:\\dir\\sub.d\\file", ""},
      {"about:blank", ""},
      {"", ""},
  };
  for (const auto& [address, extension] : cases) {
    EXPECT_EQ(CFileTypeGuard::ExtensionOf(address).Str(), extension) << address;
  }
}

TEST(FileTypeGuard, ChangesANonHtmlTypeForOneNavigationAndRestoresItExactly) {
  RegisterTypes();
  struct Case {
    const char* address;
    const char* programId;
    bool changed;
  };
  const Case cases[] = {
      {"http://h/a.pdf", "Acro.Document", true},
      {"http://h/a.ZIP", "CompressedFolder", true},
      {"http://h/song.mp3", "mp3file", true},
      {"http://h/notes.txt", "txtfile", false},   // content type text
      {"http://h/page.htmx", "htmxfile", false},  // extension beginning with "htm"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    const auto edit = Get(HKEY_CLASSES_ROOT, c.programId, "EditFlags");
    const auto browser = Get(HKEY_CLASSES_ROOT, c.programId, "BrowserFlags");
    CFileTypeGuard guard;
    guard.OnNavigate(c.address);
    const auto during = Get(HKEY_CLASSES_ROOT, c.programId, "EditFlags");
    if (c.changed) {
      // EditFlags 0 (a type that had none keeps none: absent reads as 0).
      if (during) {
        EXPECT_EQ(during->second[0] | during->second[1] | during->second[2] | during->second[3], 0);
      }
      EXPECT_EQ(during.has_value(), edit.has_value());
      EXPECT_EQ(Get(HKEY_CLASSES_ROOT, c.programId, "BrowserFlags"), (Value{REG_DWORD, Le(8)}));
      EXPECT_TRUE(Get(HKEY_CURRENT_USER, kTemp, "FileTypeProgId"));  // noted while changed
    } else {
      EXPECT_EQ(during, edit);
    }
    guard.OnNavigationComplete(c.address);
    EXPECT_EQ(Get(HKEY_CLASSES_ROOT, c.programId, "EditFlags"), edit);  // type and every byte
    EXPECT_EQ(Get(HKEY_CLASSES_ROOT, c.programId, "BrowserFlags"), browser);
    EXPECT_FALSE(Get(HKEY_CURRENT_USER, kTemp, "FileTypeProgId"));
    EXPECT_EQ(guard.Current(), nullptr);
  }
  CFileTypeGuard guard;
  EXPECT_EQ(guard.Lookup("bad"), nullptr);  // a registration without a program id
  EXPECT_EQ(guard.Lookup(""), nullptr);
  EXPECT_EQ(guard.Lookup("PDF"), guard.Lookup("pdf"));
  EXPECT_EQ(guard.Lookup("pdf")->ContentType().Str(), "application/pdf");
}

TEST(FileTypeGuard, ANewNavigationPutsTheCurrentTypeBackFirst) {
  RegisterTypes();
  const auto pdf = Get(HKEY_CLASSES_ROOT, "Acro.Document", "EditFlags");
  const auto zip = Get(HKEY_CLASSES_ROOT, "CompressedFolder", "EditFlags");
  {
    CFileTypeGuard guard;
    guard.OnNavigate("http://h/a.pdf");
    guard.OnNavigate("http://h/b.zip");  // a second type while the first is current
    EXPECT_EQ(Get(HKEY_CLASSES_ROOT, "Acro.Document", "EditFlags"), pdf);
    EXPECT_FALSE(Get(HKEY_CLASSES_ROOT, "Acro.Document", "BrowserFlags"));
    EXPECT_EQ(Get(HKEY_CLASSES_ROOT, "CompressedFolder", "BrowserFlags"), (Value{REG_DWORD, Le(8)}));
    EXPECT_EQ(Get(HKEY_CURRENT_USER, kTemp, "FileTypeProgId")->second.size(), sizeof "CompressedFolder");
    guard.OnNavigate("http://example.org");  // an address without a type
    EXPECT_EQ(Get(HKEY_CLASSES_ROOT, "CompressedFolder", "EditFlags"), zip);
    EXPECT_EQ(guard.Current(), nullptr);
    guard.OnNavigate("http://h/c.mp3");
    EXPECT_EQ(Get(HKEY_CLASSES_ROOT, "mp3file", "BrowserFlags"), (Value{REG_DWORD, Le(8)}));
  }
  // The orderly end puts the current type back: mp3file had no EditFlags and gets none.
  EXPECT_FALSE(Get(HKEY_CLASSES_ROOT, "mp3file", "EditFlags"));
  EXPECT_FALSE(Get(HKEY_CLASSES_ROOT, "mp3file", "BrowserFlags"));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kTemp) && Get(HKEY_CURRENT_USER, kTemp, "FileTypeProgId"));
}

ZELORA_CHILD(NavigateAndDie) {
  CFileTypeGuard* guard = new CFileTypeGuard;  // never destroyed: the process ends abruptly
  guard->OnNavigate(args.at(0).c_str());
  _exit(0);
}

TEST(FileTypeGuard, ATypeLeftChangedByAnEndedProcessIsRestoredAtTheNextStart) {
  RegisterTypes();
  const auto edit = Get(HKEY_CLASSES_ROOT, "CompressedFolder", "EditFlags");
  const auto browser = Get(HKEY_CLASSES_ROOT, "CompressedFolder", "BrowserFlags");
  PutText(HKEY_CURRENT_USER, kTemp, "LoadUrl", "http://example.org/");  // a hand-off under way
  ASSERT_EQ(zelora::test::WaitChild(zelora::test::SpawnChild("NavigateAndDie", {"http://h/b.zip"})), 0);
  ASSERT_EQ(Get(HKEY_CLASSES_ROOT, "CompressedFolder", "BrowserFlags"), (Value{REG_DWORD, Le(8)}));

  CFileTypeGuard guard;
  EXPECT_EQ(Get(HKEY_CLASSES_ROOT, "CompressedFolder", "EditFlags"), edit);
  EXPECT_EQ(Get(HKEY_CLASSES_ROOT, "CompressedFolder", "BrowserFlags"), browser);
  EXPECT_FALSE(Get(HKEY_CURRENT_USER, kTemp, "FileTypeProgId"));
  EXPECT_FALSE(Get(HKEY_CURRENT_USER, kTemp, "FileTypeEditFlags"));
  EXPECT_TRUE(Get(HKEY_CURRENT_USER, kTemp, "LoadUrl"));  // what else is under "temp" stays

  // With nothing else under it, the note's key goes with the note.
  ASSERT_EQ(zelora::test::WaitChild(zelora::test::SpawnChild("NavigateAndDie", {"http://h/a.pdf"})), 0);
  HKEY k = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kTemp, 0, KEY_ALL_ACCESS, &k), ERROR_SUCCESS);
  RegDeleteValueA(k, "LoadUrl");
  RegCloseKey(k);
  CFileTypeGuard next;
  EXPECT_EQ(Get(HKEY_CLASSES_ROOT, "Acro.Document", "EditFlags"), (Value{REG_DWORD, Le(0x10000)}));
  EXPECT_FALSE(Get(HKEY_CLASSES_ROOT, "Acro.Document", "BrowserFlags"));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kTemp));
}

}  // namespace
