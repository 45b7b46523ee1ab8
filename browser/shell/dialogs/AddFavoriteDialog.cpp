#include "browser/shell/dialogs/AddFavoriteDialog.h"

#include "browser/reader/Favorites.h"
#include "mfc/App.h"
#include "speech_services/settings/ResourceStrings.h"
#include "win/files.h"
#include "zelres/StringIds.h"

namespace {
constexpr int kNameEdit = 405;
constexpr int kFolderList = 406;
}  // namespace

CAddFavoriteDialog::CAddFavoriteDialog(const std::string& root, const CString& title, CWnd* parent)
    : CDialog(IDD, parent), name_(title), root_(root) {}

BOOL CAddFavoriteDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(kNameEdit, name_);
  HWND list = ::GetDlgItem(m_hWnd, kFolderList);
  const std::string top = LoadResString(StringId::kFavoritesTitle);
  ::SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(top.c_str()));
  folders_ = CFavorites::SubFolders(root_);
  for (const std::string& folder : folders_)
    ::SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(folder.c_str()));
  ::SendMessageA(list, CB_SETCURSEL, 0, 0);
  ::SendMessageA(::GetDlgItem(m_hWnd, kNameEdit), EM_SETSEL, 0, -1);
  return TRUE;
}

void CAddFavoriteDialog::OnOK() {
  CString typed;
  GetDlgItemText(kNameEdit, typed);
  typed.Trim();
  const std::string file = CFavorites::MakeFileName(static_cast<const char*>(typed));
  CWnd* nameEdit = GetDlgItem(kNameEdit);
  if (file.empty()) {
    GotoDlgCtrl(nameEdit);
    return;
  }
  const LRESULT row = ::SendMessageA(::GetDlgItem(m_hWnd, kFolderList), CB_GETCURSEL, 0, 0);
  const std::string folder =
      row > 0 && static_cast<size_t>(row) <= folders_.size() ? CFavorites::PathIn(root_, folders_[row - 1]) : root_;
  const std::string path = CFavorites::PathIn(folder, file + ".url");
  if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES &&
      AfxMessageBox(FormatResText(LoadResString(StringId::kReplaceFavorite), {file}).c_str(),
                    MB_YESNO | MB_ICONQUESTION) != IDYES) {
    GotoDlgCtrl(nameEdit);
    return;
  }
  name_ = CString(file.c_str());
  path_ = path;
  CDialog::OnOK();
}
