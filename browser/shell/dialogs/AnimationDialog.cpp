#include "browser/shell/dialogs/AnimationDialog.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "browser/shell/dialogs/PopupHelp.h"
#include "mfc/App.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/Settings.h"
#include "win/registry.h"
#include "win/user.h"
#include "zelres/StringIds.h"

namespace {

constexpr CPopupHelpEntry kAnimationHelp[] = {{1, 457},   {2, 469},   {102, 458}, {396, 459},
                                              {398, 460}, {400, 443}, {403, 446}, {404, 461}};
constexpr const char* kAnimationOptionKey = "SOFTWARE\\Microsoft\\Internet Explorer\\AdvancedOptions\\MULTIMEDIA\\ANIMAT";

// A text value of at most 64 bytes (with its terminator) of the open key, or `fallback`.
std::string AnimationText(HKEY key, const char* name, const char* fallback) {
  if (!key) return fallback;
  char buf[64] = {};
  DWORD size = sizeof buf;
  DWORD type = 0;
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buf), &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ))
    return fallback;
  return std::string(buf, strnlen(buf, std::min<size_t>(size, sizeof buf)));
}

}  // namespace

BEGIN_MESSAGE_MAP(CAnimationDialog, CDialog)
  ON_BN_CLICKED(102, OnRestore)
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

CAnimationDialog::CAnimationDialog(CSettings* settings, CWnd* parent) : CDialog(IDD, parent), settings_(settings) {
  click_ = settings_->GetBool(BoolSetting::kClicksActOnPage);
  selection_ = settings_->GetBool(BoolSetting::kSpeakMouseSelection);
  highlight_ = settings_->GetBool(BoolSetting::kHighlighting);
  readOnLoad_ = settings_->GetBool(BoolSetting::kReadOnLoad);
  animation_ = settings_->GetBool(BoolSetting::kPlayAnimations);
  animationAtOpening_ = animation_;
}

void CAnimationDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Check(dx, 396, click_);
  DDX_Check(dx, 398, selection_);
  DDX_Check(dx, 400, highlight_);
  DDX_Check(dx, 403, readOnLoad_);
  DDX_Check(dx, 404, animation_);
}

void CAnimationDialog::OnRestore() {
  if (AfxMessageBox(LoadResString(StringId::kAskRestoreMouseOptions).c_str(), MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES) return;
  click_ = selection_ = highlight_ = readOnLoad_ = animation_ = 1;
  for (BoolSetting id : {BoolSetting::kClicksActOnPage, BoolSetting::kSpeakMouseSelection, BoolSetting::kHighlighting,
                         BoolSetting::kReadOnLoad, BoolSetting::kPlayAnimations}) {
    settings_->SetBool(id, 1);
  }
  UpdateData(FALSE);
}

void CAnimationDialog::WriteAnimationValue(bool play) {
  HKEY option = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kAnimationOptionKey, 0, KEY_READ, &option) != ERROR_SUCCESS) option = nullptr;
  const std::string checked = AnimationText(option, "CheckedValue", "yes");
  const std::string unchecked = AnimationText(option, "UncheckedValue", "no");
  const std::string name = AnimationText(option, "ValueName", "Play_Animations");
  if (option) RegCloseKey(option);

  HKEY browser = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kBrowserKey, 0, KEY_ALL_ACCESS, &browser) == ERROR_SUCCESS) {
    const std::string& value = play ? checked : unchecked;
    RegSetValueExA(browser, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(browser);
  }
  DWORD_PTR result = 0;
  SendMessageTimeoutA(HWND_BROADCAST, WM_WININICHANGE, 0, reinterpret_cast<LPARAM>(kBrowserKey),
                      SMTO_ABORTIFHUNG | SMTO_BLOCK, 1000, &result);
}

void CAnimationDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  settings_->SetBool(BoolSetting::kClicksActOnPage, click_);
  settings_->SetBool(BoolSetting::kSpeakMouseSelection, selection_);
  settings_->SetBool(BoolSetting::kHighlighting, highlight_);
  settings_->SetBool(BoolSetting::kReadOnLoad, readOnLoad_);
  settings_->SetBool(BoolSetting::kPlayAnimations, animation_);
  if (animation_ != animationAtOpening_) WriteAnimationValue(animation_ != 0);
  EndDialog(IDOK);
}

BOOL CAnimationDialog::OnHelpInfo(HELPINFO* info) { return ShowPopupHelp(this, info, kAnimationHelp); }

bool RunAnimationDialog(CSettings& settings, CWnd* parent) {
  CAnimationDialog dialog(&settings, parent);
  return dialog.DoModal() == IDOK;
}
