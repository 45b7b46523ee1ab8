#include "mfc/FileChooser.h"

#include <fnmatch.h>
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "mfc/Dialog.h"
#include "res/resources.h"
#include "win/text.h"

namespace zelora::mfc {
namespace {

namespace fs = std::filesystem;

constexpr UINT kNameEdit = 1152;
constexpr UINT kListLabel = 1089;
constexpr UINT kFileList = 1120;
constexpr UINT kTypeCombo = 1136;

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  return home && *home ? home : "/";
}

// The chooser keeps names in UTF-8, as the file system has them; the list box takes the process code page.
std::u16string Wide(const std::string& utf8) { return win::Utf8ToWide(utf8); }
std::string Ansi(const std::string& utf8) { return win::WideToAnsi(win::Utf8ToWide(utf8)); }

bool Matches(const std::string& name, const std::string& patterns) {
  if (patterns.empty()) return true;
  size_t from = 0;
  while (from <= patterns.size()) {
    size_t end = patterns.find(';', from);
    if (end == std::string::npos) end = patterns.size();
    const std::string pattern = patterns.substr(from, end - from);
    if (pattern == "*.*" || pattern == "*") return true;
    if (!pattern.empty() && fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
    from = end + 1;
  }
  return false;
}

bool IsFolder(const std::string& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

bool Exists(const std::string& path) {
  std::error_code error;
  return fs::exists(path, error);
}

class FileChooserDialog : public CDialog {
 public:
  FileChooserDialog(CWnd* owner, FileChoice* choice) : CDialog(0, owner), choice_(choice) {
    using T = res::DialogTemplate;
    tmpl_.caption = Wide(!choice->title.empty() ? choice->title : choice->open ? "Open File" : "Save File As");
    tmpl_.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    auto control = [](T::Kind kind, UINT id, const char* caption, DWORD options = 0, int width = 0) {
      T::Control c;
      c.kind = kind;
      c.id = id;
      c.caption = Wide(caption);
      c.options = options;
      c.width = width;
      return c;
    };
    T::Control name;
    name.kind = T::kGrid;
    name.columns = 2;
    name.children = {control(T::kLabel, 0xFFFF, "File &name:"), control(T::kEdit, kNameEdit, "", T::kStretch, 40)};
    T::Control type;
    type.kind = T::kGrid;
    type.columns = 2;
    type.children = {control(T::kLabel, 0xFFFF, "Files of &type:"),
                     control(T::kCombo, kTypeCombo, "", T::kDropDownList | T::kVScroll | T::kStretch)};
    T::Control buttons;
    buttons.kind = T::kRow;
    buttons.children = {control(T::kButton, IDOK, choice->open ? "&Open" : "&Save", T::kDefault | T::kGroupStart),
                        control(T::kButton, IDCANCEL, "Cancel")};
    tmpl_.root.children = {name, control(T::kLabel, kListLabel, "&Files:", 0, 50),
                           control(T::kList, kFileList, "", T::kNotify | T::kVScroll | T::kStretch), type, buttons};
    m_lpDialogTemplate = &tmpl_;
    m_pParentWnd = owner;
    home_ = HomeFolder();
    std::string start = choice->folder;
    std::string name0 = choice->fileName;
    if (start.empty() && name0.find('/') != std::string::npos) {  // a name with its folder starts there
      const std::string full = FileChooserFolder::Resolve(name0, home_, home_);
      if (IsFolder(fs::path(full).parent_path().string())) {
        start = fs::path(full).parent_path().string();
        name0 = fs::path(full).filename().string();
      }
    }
    folder_ = IsFolder(start) ? FileChooserFolder::Resolve(start, "/", home_) : home_;
    firstName_ = name0;
  }

  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    for (const auto& [label, patterns] : choice_->filters)
      SendDlgItemMessage(kTypeCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Ansi(label).c_str()));
    const int filters = static_cast<int>(choice_->filters.size());
    SendDlgItemMessage(kTypeCombo, CB_SETCURSEL, choice_->filter >= 0 && choice_->filter < filters ? choice_->filter : 0,
                       0);
    if (filters == 0) ::EnableWindow(::GetDlgItem(m_hWnd, kTypeCombo), FALSE);
    SetText(kNameEdit, firstName_);
    Fill();
    GotoDlgCtrl(GetDlgItem(kNameEdit));
    return FALSE;
  }

  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == kFileList && code == LBN_SELCHANGE) {
      const int row = static_cast<int>(SendDlgItemMessage(kFileList, LB_GETCURSEL, 0, 0));
      if (row >= 0 && row < static_cast<int>(entries_.size()))
        SetText(kNameEdit, entries_[static_cast<size_t>(row)].Text());
      return TRUE;
    }
    if (id == kFileList && code == LBN_DBLCLK) {
      OnOK();
      return TRUE;
    }
    if (id == kTypeCombo && code == CBN_SELCHANGE) {
      Fill();
      return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
  }

  void OnOK() override {
    std::string text = Text(kNameEdit);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (text.empty()) return;
    std::string path = FileChooserFolder::Resolve(text, folder_, home_);
    if (IsFolder(path)) {  // a folder opens in the list
      folder_ = path;
      SetText(kNameEdit, "");
      Fill();
      GotoDlgCtrl(GetDlgItem(kFileList));
      return;
    }
    if (!choice_->open && !choice_->defaultExtension.empty() && fs::path(path).extension().empty())
      path += "." + choice_->defaultExtension;
    if (choice_->open && choice_->fileMustExist && !Exists(path)) {
      MessageBox(Ansi("\"" + path + "\" was not found.").c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
      GotoDlgCtrl(GetDlgItem(kNameEdit));
      return;
    }
    if (!choice_->open && choice_->confirmOverwrite && Exists(path) &&
        MessageBox(Ansi("\"" + path + "\" already exists. Replace it?").c_str(), nullptr, MB_YESNO | MB_ICONQUESTION) !=
            IDYES) {
      GotoDlgCtrl(GetDlgItem(kNameEdit));
      return;
    }
    choice_->path = path;
    const int filter = static_cast<int>(SendDlgItemMessage(kTypeCombo, CB_GETCURSEL, 0, 0));
    if (filter >= 0) choice_->filter = filter;
    EndDialog(IDOK);
  }

 private:
  // The list of the folder shown, for the kind chosen; its label names the folder.
  void Fill() {
    const int filter = static_cast<int>(SendDlgItemMessage(kTypeCombo, CB_GETCURSEL, 0, 0));
    const std::string patterns = filter >= 0 && filter < static_cast<int>(choice_->filters.size())
                                     ? choice_->filters[static_cast<size_t>(filter)].second
                                     : std::string();
    entries_ = FileChooserFolder::List(folder_, patterns);
    SendDlgItemMessage(kFileList, LB_RESETCONTENT, 0, 0);
    for (const FileChooserFolder::Entry& e : entries_)
      SendDlgItemMessage(kFileList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Ansi(e.Text()).c_str()));
    if (!entries_.empty()) SendDlgItemMessage(kFileList, LB_SETCURSEL, 0, 0);
    SetText(kListLabel, "&Files in " + folder_ + ":");
  }

  void SetText(UINT id, const std::string& utf8) { ::SetWindowTextW(::GetDlgItem(m_hWnd, id), Wide(utf8).c_str()); }

  std::string Text(UINT id) {
    char16_t buffer[4096] = {};
    ::GetWindowTextW(::GetDlgItem(m_hWnd, id), buffer, 4096);
    return win::WideToUtf8(buffer);
  }

  FileChoice* choice_;
  res::DialogTemplate tmpl_;
  std::string home_, folder_, firstName_;
  std::vector<FileChooserFolder::Entry> entries_;
};

}  // namespace

std::vector<FileChooserFolder::Entry> FileChooserFolder::List(const std::string& folder, const std::string& patterns) {
  std::vector<Entry> folders, files;
  std::error_code error;
  for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
       !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    std::error_code kind;
    if (it->is_directory(kind)) folders.push_back({name, true});
    else if (Matches(name, patterns)) files.push_back({name, false});
  }
  auto byName = [](const Entry& a, const Entry& b) { return strcasecmp(a.name.c_str(), b.name.c_str()) < 0; };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  std::vector<Entry> all;
  if (fs::path(folder).lexically_normal() != fs::path("/")) all.push_back({"..", true});
  all.insert(all.end(), folders.begin(), folders.end());
  all.insert(all.end(), files.begin(), files.end());
  return all;
}

std::string FileChooserFolder::Resolve(const std::string& typed, const std::string& folder, const std::string& home) {
  fs::path path;
  if (typed == "~") path = home;
  else if (typed.compare(0, 2, "~/") == 0) path = fs::path(home) / typed.substr(2);
  else if (!typed.empty() && typed[0] == '/') path = typed;
  else path = fs::path(folder) / typed;
  std::string out = path.lexically_normal().string();
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

bool ChooseFile(CWnd* owner, FileChoice* choice) {
  if (!choice) return false;
  FileChooserDialog dialog(owner, choice);
  return dialog.DoModal() == IDOK && !choice->path.empty();
}

}  // namespace zelora::mfc
