// The Favorites menu, built from the user's Favorites folder: a sorted list of the Internet shortcuts of each
// folder, with a pop-up per sub-folder; and the commands that open a favourite, add the page as one (through
// the add-favourite dialog) and open the folder for organising.
#include <algorithm>
#include <string>
#include <vector>

#include "browser/reader/Favorites.h"
#include "browser/shell/dialogs/AddFavoriteDialog.h"
#include "browser/shell/frame/GraphicsView.h"
#include "browser/shell/frame/MainFrame.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/Settings.h"
#include "win/files.h"
#include "win/process.h"
#include "win/text.h"
#include "zelres/StringIds.h"

namespace {

constexpr int kFavMenuIndex = 5;  // the Favorites submenu of the frame's menu
constexpr int kFavFixedItems = 3;  // fixed items at the top of the Favorites menu
constexpr int kFavMaxDepth = 8;    // sub-folders deeper than this are not shown
constexpr size_t kFavMaxAddress = 2048;

bool FavEndsWithUrl(const std::string& name) {
  if (name.size() < 4) return false;
  return CString(name.substr(name.size() - 4).c_str()).CompareNoCase(".url") == 0;
}

// Whether the folder text ends in a backslash that is a character of its own (not a double-byte character's
// second byte).
bool FavEndsWithBackslash(const std::string& folder) {
  bool last = false;
  for (const char* p = folder.c_str(); *p;) {
    const char* next = CharNextA(p);
    last = next - p == 1 && *p == '\\';
    p = next;
  }
  return last;
}

}  // namespace

void CMainFrame::RebuildFavoritesMenu() {
  if (!pSettings_ || !pSettings_->GetBool(BoolSetting::kMenuBarShown)) return;
  const CString folder(favoritesFolder_);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!folder.IsEmpty() && GetFileAttributesExA(folder, GetFileExInfoStandard, &data) &&
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    const ULONGLONG time =
        (static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    if (time == favoritesFolderTime_) return;
    favoritesFolderTime_ = time;
  } else {
    favoritesFolderTime_ = 0;
  }
  if (!menu_.GetSafeHmenu()) return;
  CMenu* favorites = menu_.GetSubMenu(kFavMenuIndex);
  if (!favorites) return;
  while (favorites->GetMenuItemCount() > static_cast<UINT>(kFavFixedItems))
    if (!favorites->DeleteMenu(kFavFixedItems, MF_BYPOSITION)) break;
  favoriteAddresses_.SetSize(kFavFixedItems);
  for (int i = 0; i < kFavFixedItems; ++i) favoriteAddresses_.SetAt(i, "");
  if (!folder.IsEmpty()) BuildFavoritesLevel(folder, kFavFixedItems, favorites, 0, kFavFixedItems);
  DrawMenuBar();
}

int CMainFrame::BuildFavoritesMenu(const CString& folder, int firstIndex, CMenu* menu) {
  return BuildFavoritesLevel(folder, firstIndex, menu, 0, kFavFixedItems);
}

int CMainFrame::BuildFavoritesLevel(const CString& folder, int firstIndex, CMenu* menu, int depth, int firstFolderPlace) {
  if (!menu || firstIndex < 0) return firstIndex;
  std::string base = static_cast<const char*>(folder);
  if (!FavEndsWithBackslash(base)) base += '\\';
  const int maxIndex = static_cast<int>(kLastFavoriteId - kFirstFavoriteId);
  if (firstIndex > maxIndex) return firstIndex;
  // The addresses of this folder take the indices from firstIndex on.
  if (favoriteAddresses_.GetSize() != firstIndex) favoriteAddresses_.SetSize(firstIndex);

  // First pass: the shortcuts, sorted by title ignoring case (a title after the equal ones).
  std::vector<CString> titles;
  WIN32_FIND_DATAA find{};
  HANDLE h = FindFirstFileA((base + "*.*").c_str(), &find);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const DWORD attributes = find.dwFileAttributes;
      if (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY)) continue;
      const std::string name = find.cFileName;
      if (!FavEndsWithUrl(name)) continue;
      if (firstIndex + static_cast<int>(titles.size()) > maxIndex) break;
      const CString title(name.substr(0, name.size() - 4).c_str());
      std::vector<char> address(kFavMaxAddress + 1, 0);
      GetPrivateProfileStringA("InternetShortcut", "URL", "", address.data(), static_cast<DWORD>(address.size()),
                               (base + name).c_str());
      const auto at = std::upper_bound(titles.begin(), titles.end(), title,
                                       [](const CString& a, const CString& b) { return a.CompareNoCase(b) < 0; });
      const int position = static_cast<int>(at - titles.begin());
      titles.insert(at, title);
      favoriteAddresses_.InsertAt(firstIndex + position, CString(address.data()));
    } while (FindNextFileA(h, &find));
    FindClose(h);
  }
  for (size_t i = 0; i < titles.size(); ++i)
    menu->AppendMenu(MF_STRING, kFirstFavoriteId + static_cast<UINT>(firstIndex) + static_cast<UINT>(i), titles[i]);
  int next = firstIndex + static_cast<int>(titles.size());

  // Second pass: a pop-up per sub-folder that holds anything, sorted by name. Linked folders are not
  // entered, nor folders deeper than the limit.
  if (depth >= kFavMaxDepth) return next;
  std::vector<CString> folders;
  h = FindFirstFileA((base + "*.*").c_str(), &find);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const DWORD attributes = find.dwFileAttributes;
      if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) continue;
      const std::string name = find.cFileName;
      if (name == "." || name == "..") continue;
      if (next > maxIndex) break;
      CMenu popup;
      if (!popup.CreatePopupMenu()) continue;
      const int after = BuildFavoritesLevel(CString((base + name).c_str()), next, &popup, depth + 1, 0);
      if (popup.GetMenuItemCount() == 0) {
        popup.DestroyMenu();
        continue;
      }
      next = after;
      const CString text(name.c_str());
      int k = 0;
      for (const CString& other : folders)
        if (other.CompareNoCase(text) < 0) ++k;
      folders.push_back(text);
      menu->InsertMenu(static_cast<UINT>(firstFolderPlace + k), MF_BYPOSITION | MF_POPUP,
                       reinterpret_cast<UINT_PTR>(popup.Detach()), text);
    } while (FindNextFileA(h, &find));
    FindClose(h);
  }
  return next;
}

void CMainFrame::OnFavorite(UINT id) {
  if (id < kFirstFavoriteId) return;
  const INT_PTR index = static_cast<INT_PTR>(id - kFirstFavoriteId);
  if (index >= favoriteAddresses_.GetSize()) return;
  const CString address = favoriteAddresses_.GetAt(index);
  if (address.IsEmpty()) return;
  Navigate(address);
}

void CMainFrame::OnAddFavorite() {
  CGraphicsView* view = GetGraphicsView();
  const std::string folder = favoritesFolder_;
  if (!view || folder.empty()) return;
  const CString address = view->GetLocationURL();
  if (address.IsEmpty()) return;
  CString title = view->GetLocationName();
  title.Trim();
  if (title.IsEmpty()) title = LoadResString(StringId::kUntitled).c_str();
  CAddFavoriteDialog dialog(folder, title, this);
  if (dialog.DoModal() != IDOK) return;
  if (CFavorites::WriteShortcut(dialog.path_, address))
    SayStatus(CString(FormatResText(LoadResString(StringId::kFavoriteAdded), {dialog.name_.Str()})));
  else
    SayStatus(CString(LoadResString(StringId::kFavoriteNotSaved)));
  RebuildFavoritesMenu();
}

void CMainFrame::OnOrganizeFavorites() {
  const CString folder(favoritesFolder_);
  const DWORD attributes = folder.IsEmpty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(folder);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    ShellExecuteA(m_hWnd, "open", folder, nullptr, nullptr, SW_SHOWNORMAL);
  RebuildFavoritesMenu();
}
