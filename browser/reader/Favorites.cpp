// CFavorites: export, add and delete of the user's favourites from the keyboard.
#include "browser/reader/Favorites.h"

#include <algorithm>
#include <vector>

#include "browser/reader/AddressCredentials.h"
#include "browser/reader/Announcer.h"
#include "browser/reader/LineCursor.h"
#include "browser/reader/PageSummary.h"
#include "browser/reader/ReaderPorts.h"
#include "com/ptr.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/Settings.h"
#include "win/files.h"
#include "win/language.h"
#include "win/registry.h"
#include "win/text.h"
#include "zelres/StringIds.h"

using zelora::com::ComBstr;
using zelora::com::ComPtr;

namespace {

constexpr const char* kShellFoldersKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
constexpr const char* kExportName = "favorites.htm";
constexpr DWORD kUrlSize = 2048;

bool EndsWithNoCase(const std::string& text, const char* tail) {
  const size_t n = std::char_traits<char>::length(tail);
  return text.size() >= n && lstrcmpiA(text.c_str() + text.size() - n, tail) == 0;
}

bool IsDots(const char* name) { return lstrcmpA(name, ".") == 0 || lstrcmpA(name, "..") == 0; }

// The folder path with a trailing separator: a '\' is added unless the path already ends in one (that is not
// the trail byte of a double-byte character) or in '/'.
std::string WithSeparator(const std::string& folder) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(folder.c_str());
  const unsigned char* last = nullptr;
  for (const unsigned char* p = s; *p; p = _mbsinc(p)) last = p;
  if (last && last[1] == 0 && (*last == '\\' || *last == '/')) return folder;
  return folder + "\\";
}

// Text for the export page: the characters that would open markup or close an attribute are escaped.
std::string Escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Whether a favourite's address may become a link of the export page.
bool IsLinkAddress(const std::string& address) {
  std::string a = address;
  a.erase(0, a.find_first_not_of(" \t"));
  for (const char* scheme : {"http:", "https:", "ftp:", "file:"}) {
    const size_t n = std::char_traits<char>::length(scheme);
    if (a.size() >= n && lstrcmpiA(a.substr(0, n).c_str(), scheme) == 0) return true;
  }
  return false;
}

struct Entry {
  std::string name;
  DWORD attributes;
};

// Every entry of a folder but "." and "..", in the order the file system gives them.
std::vector<Entry> ListFolder(const std::string& folder) {
  std::vector<Entry> entries;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((WithSeparator(folder) + "*.*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return entries;
  do {
    if (!IsDots(data.cFileName)) entries.push_back({data.cFileName, data.dwFileAttributes});
  } while (FindNextFileA(find, &data));
  FindClose(find);
  return entries;
}

bool IsFolder(const Entry& e) {
  return (e.attributes & FILE_ATTRIBUTE_DIRECTORY) && !(e.attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Looks for `name` in the tree under `folder` (links are never entered); stops at the second match.
void FindByName(const std::string& folder, const std::string& name, std::vector<std::pair<std::string, Entry>>& found) {
  for (const Entry& e : ListFolder(folder)) {
    if (found.size() > 1) return;
    const std::string path = WithSeparator(folder) + e.name;
    if (lstrcmpiA(e.name.c_str(), name.c_str()) == 0) found.emplace_back(path, e);
    if (IsFolder(e)) FindByName(path, name, found);
  }
}

// The system path of an address: a plain path as it stands, a file: address decoded; "" for other addresses.
std::string PathOfAddress(const std::string& address) {
  if (address.size() < 5 || lstrcmpiA(address.substr(0, 5).c_str(), "file:") != 0) {
    return address.find(':') == std::string::npos || (address.size() > 1 && address[1] == ':') ? address : "";
  }
  std::string rest = address.substr(5);
  const size_t end = rest.find_first_of("?#");
  if (end != std::string::npos) rest.resize(end);
  if (rest.compare(0, 2, "//") == 0) {
    rest.erase(0, 2);
    const size_t slash = rest.find('/');
    const std::string host = slash == std::string::npos ? rest : rest.substr(0, slash);
    if (!host.empty() && lstrcmpiA(host.c_str(), "localhost") != 0) return "";
    rest = slash == std::string::npos ? "/" : rest.substr(slash);
  }
  std::string out;
  for (size_t i = 0; i < rest.size(); ++i) {
    auto hex = [](char c) { return c >= '0' && c <= '9' ? c - '0' : (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10 : -1; };
    if (rest[i] == '%' && i + 2 < rest.size() && hex(rest[i + 1]) >= 0 && hex(rest[i + 2]) >= 0) {
      out += static_cast<char>(hex(rest[i + 1]) * 16 + hex(rest[i + 2]));
      i += 2;
    } else {
      out += rest[i];
    }
  }
  return out;
}

std::string Lower(std::string text) {
  CharLowerBuffA(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

// The system path is inside `root` (not `root` itself).
bool IsInside(const std::string& path, const std::string& root) {
  const std::string p = Lower(zelora::win::FullPath(path));
  std::string r = Lower(zelora::win::FullPath(root));
  if (r.empty() || r.back() != '/') r += '/';
  return p.size() > r.size() && p.compare(0, r.size(), r) == 0;
}

}  // namespace

CFavorites::CFavorites(CSettings* settings, CAnnouncer* announcer, IDaxBrowser* browser, CLineCursor* cursor,
                       IReaderFrame* frame, IReaderGraphicsView* graphicsView)
    : settings_(settings), announcer_(announcer), browser_(browser), cursor_(cursor), frame_(frame),
      graphicsView_(graphicsView) {}

std::string CFavorites::ExportFile() const { return settings_->GetString(StringSetting::kProgramFolder) + kExportName; }

std::string CFavorites::FavoritesFolder() {
  char raw[MAX_PATH] = "";
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kShellFoldersKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    DWORD type = 0, size = sizeof raw - 1;
    if (RegQueryValueExA(key, "Favorites", nullptr, &type, reinterpret_cast<LPBYTE>(raw), &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
      raw[0] = 0;
    raw[sizeof raw - 1] = 0;
    RegCloseKey(key);
  }
  if (raw[0]) {
    char expanded[MAX_PATH];
    const DWORD n = ExpandEnvironmentStringsA(raw, expanded, sizeof expanded);
    return n > 0 && n <= sizeof expanded ? std::string(expanded) : std::string();
  }
  char path[MAX_PATH] = "";
  const HRESULT hr = SHGetFolderPathA(nullptr, CSIDL_FAVORITES | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path);
  return hr == S_OK ? std::string(path) : std::string();
}

std::vector<std::string> CFavorites::SubFolders(const std::string& root) {
  constexpr int kDeepest = 8;
  std::vector<std::string> found;
  struct Level {
    std::string inside;  // the path below root ("" for root itself)
    int depth;
  };
  std::vector<Level> pending{{"", 0}};  // depth first, so that each folder's own follow it
  while (!pending.empty()) {
    const Level level = pending.back();
    pending.pop_back();
    if (!level.inside.empty()) found.push_back(level.inside);
    if (level.depth >= kDeepest) continue;
    std::vector<std::string> names;
    for (const Entry& e : ListFolder(level.inside.empty() ? root : PathIn(root, level.inside)))
      if (IsFolder(e)) names.push_back(e.name);
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()) < 0; });
    for (auto it = names.rbegin(); it != names.rend(); ++it)
      pending.push_back({level.inside.empty() ? *it : level.inside + "\\" + *it, level.depth + 1});
  }
  return found;
}

std::string CFavorites::PathIn(const std::string& folder, const std::string& name) { return WithSeparator(folder) + name; }

bool CFavorites::WriteShortcut(const std::string& path, const CString& page) {
  // The shortcut is made whole beside its place and then takes it: half a shortcut would be listed without its
  // address, and a favourite it replaces must not be lost to a failed write. It keeps no password of the
  // address: the user name stays, and the password is asked for again when the favourite is opened.
  const CString address(zelora::reader::AddressWithoutPassword(page.Str()));
  const std::string made = path + ".new";
  DeleteFileA(made.c_str());
  if (WritePrivateProfileStringA("DEFAULT", "BASEURL", address, made.c_str()) &&
      WritePrivateProfileStringA("InternetShortcut", "URL", address, made.c_str()) &&
      MoveFileExA(made.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING))
    return true;
  DeleteFileA(made.c_str());
  return false;
}

std::string CFavorites::MakeFileName(const std::string& text) {
  std::string out;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.c_str());
  while (*p) {
    const unsigned char* next = _mbsinc(p);
    if (next - p > 1) {
      out.append(reinterpret_cast<const char*>(p), static_cast<size_t>(next - p));
    } else if (*p >= 0x20 && *p != 0x7F && !std::char_traits<char>::find("\"*/:<>?\\|", 9, static_cast<char>(*p)) &&
               !(*p == '.' && out.empty())) {
      out += static_cast<char>(*p);
    }
    p = next;
  }
  return out;
}

bool CFavorites::IsExportAddress(const std::string& address, const std::string& exportFile) {
  std::string a = address;
  a.erase(0, a.find_first_not_of(" \t"));
  a.erase(a.find_last_not_of(" \t") + 1);
  const std::string path = PathOfAddress(a);
  if (path.empty() || exportFile.empty()) return false;
  return Lower(zelora::win::FullPath(path)) == Lower(zelora::win::FullPath(exportFile));
}

void CFavorites::ExportFavoritesFolder(FILE* file, const std::string& folder) {
  const std::string base = WithSeparator(folder);
  const std::vector<Entry> entries = ListFolder(folder);
  for (const Entry& e : entries) {
    if (e.attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY)) continue;
    if (!EndsWithNoCase(e.name, ".url")) continue;
    char url[kUrlSize] = "";
    GetPrivateProfileStringA("InternetShortcut", "URL", "", url, kUrlSize, (base + e.name).c_str());
    const std::string title = Escape(e.name.substr(0, e.name.size() - 4));
    if (IsLinkAddress(url))
      fprintf(file, "<DT><A HREF=\"%s\" >%s</A>\n", Escape(url).c_str(), title.c_str());
    else
      fprintf(file, "<DT>%s\n", title.c_str());
  }
  std::vector<std::string> folders;
  for (const Entry& e : entries) {
    if (!IsFolder(e)) continue;
    auto at = std::find_if(folders.begin(), folders.end(),
                           [&](const std::string& f) { return lstrcmpiA(f.c_str(), e.name.c_str()) > 0; });
    folders.insert(at, e.name);
  }
  for (const std::string& f : folders) {
    fprintf(file, "<DT><H3>%s</H3>\n<DL><P>\n", Escape(f).c_str());
    ExportFavoritesFolder(file, base + f);
    fputs("</DL><P>\n", file);
  }
}

void CFavorites::ExportFavorites() {
  const std::string folder = FavoritesFolder();
  if (folder.empty()) return;
  const std::string path = ExportFile();
  FILE* file = zelora::win::OpenFile(path.c_str(), "w");
  if (!file) return;
  const std::string title = Escape(LoadResString(StringId::kFavoritesTitle));
  fprintf(file, "<TITLE>%s</TITLE>\n<H1>%s</H1>", title.c_str(), title.c_str());
  fputs("<DL>\n", file);
  ExportFavoritesFolder(file, folder);
  fputs("</DL>\n", file);
  const bool written = !ferror(file);
  if (fclose(file) != 0 || !written) return;
  graphicsView_->Navigate(CString(path));
}

void CFavorites::Say(const CString& text) { announcer_->SpeakAndShow(text, /*flush=*/true); }

void CFavorites::AddFavorite(const CString& address) {
  const std::string folder = FavoritesFolder();
  if (folder.empty()) {
    Say(CString(LoadResString(StringId::kFavoriteNotSaved)));
    return;
  }
  ComPtr<IDispatch> summary;
  if (browser_ && FAILED(browser_->get_QuickSummary(summary.Out()))) summary.Reset();
  CString title = CPageSummary(summary.Get()).Title;
  title.Trim();
  std::string name = MakeFileName(title.Str());
  if (name.empty()) name = MakeFileName(LoadResString(StringId::kUntitled));
  const std::string path = WithSeparator(folder) + name + ".url";
  std::string message;
  if (name.empty()) {
    message = LoadResString(StringId::kFavoriteNotSaved);
  } else if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
    message = FormatResText(LoadResString(StringId::kFavoriteExists), {name});
  } else if (WriteShortcut(path, address)) {
    message = FormatResText(LoadResString(StringId::kFavoriteAdded), {name});
  } else {
    message = LoadResString(StringId::kFavoriteNotSaved);
  }
  Say(CString(message));
  frame_->RebuildFavoritesMenu();
}

void CFavorites::DeleteFavorite() {
  const std::string root = FavoritesFolder();
  if (root.empty() || !cursor_) return;
  ComPtr<IDispatch> node = ComPtr<IDispatch>::Adopt(cursor_->GetPosition().GetNode());
  ComPtr<IDaxNode> daxNode = node.As<IDaxNode>();
  if (!daxNode) return;
  ComBstr rendered;
  if (FAILED(daxNode->Render(rendered.Out()))) return;
  CString text(rendered.Get() ? rendered.Get() : u"");
  text.Trim();
  std::string name = MakeFileName(text.Str());
  if (name.empty()) return;
  ComPtr<IDispatch> attributes;
  LONG link = 0;
  if (SUCCEEDED(daxNode->GetAttributes(attributes.Out())))
    if (auto a = attributes.As<IDaxPacketAttributes>()) a->get_Link(&link);
  if (link) name += ".url";

  std::vector<std::pair<std::string, Entry>> found;
  FindByName(root, name, found);
  if (found.empty()) return;
  if (found.size() > 1) {
    Say(CString(FormatResText(LoadResString(StringId::kFavoriteTwice), {name})));
    return;
  }
  const std::string& path = found[0].first;
  const Entry& entry = found[0].second;
  bool deleted = false;
  UINT message = StringId::kFavoriteDeleted;
  if (!IsFolder(entry)) {
    // A shortcut, or a link (to a file or a folder), which goes as a link.
    message = EndsWithNoCase(entry.name, ".url") ? StringId::kFavoriteDeleted : StringId::kFavoriteFolderDeleted;
    deleted = DeleteFileA(path.c_str()) != FALSE;
  } else {
    message = StringId::kFavoriteFolderDeleted;
    if (!ListFolder(path).empty() &&
        !frame_->Confirm(CString(FormatResText(LoadResString(StringId::kAskDeleteFolder), {path}))))
      return;
    deleted = RemoveFolderTree(path, root);
  }
  if (!deleted) {
    Say(CString(FormatResText(LoadResString(StringId::kFavoriteNotDeleted), {path})));
    return;
  }
  Say(CString(FormatResText(LoadResString(message), {path})));
  ExportFavorites();
  frame_->RebuildFavoritesMenu();
}

bool CFavorites::RemoveFolderTree(const std::string& path, const std::string& root) {
  if (!IsInside(path, root)) return false;
  for (const Entry& e : ListFolder(path)) {
    const std::string inner = WithSeparator(path) + e.name;
    if (IsFolder(e))
      RemoveFolderTree(inner, root);
    else
      DeleteFileA(inner.c_str());
  }
  return RemoveDirectoryA(path.c_str()) != FALSE;
}

void CFavorites::AddOrDeleteFavorite() {
  const CString address = frame_->GetAddressText();
  if (IsExportAddress(address.Str(), ExportFile()))
    DeleteFavorite();
  else
    AddFavorite(address);
}
