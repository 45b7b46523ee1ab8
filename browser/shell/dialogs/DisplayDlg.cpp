#include "browser/shell/dialogs/DisplayDlg.h"

#include <cstring>
#include <iterator>

#include "browser/shell/dialogs/PopupHelp.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/Settings.h"
#include "zelres/StringIds.h"

namespace {

// The groups of the dialog are the display classes, normal text first.
using DisplayGroupSettings = zelora::settings::DisplayClassSettings;
constexpr const auto& kDisplayGroups = zelora::settings::kDisplayClasses;
static_assert(static_cast<int>(std::size(zelora::settings::kDisplayClasses)) == CDisplayDlg::kGroups);

constexpr DWORD kDisplayEffects[4] = {CFE_BOLD, CFE_ITALIC, CFE_UNDERLINE, CFE_STRIKEOUT};
constexpr DWORD kDisplayFormatMask =
    CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_SIZE | CFM_COLOR | CFM_FACE;
// The controls whose help text the dialog gives, and the texts' resource strings.
constexpr CPopupHelpEntry kDisplayHelp[] = {{1, 450},   {2, 451},   {258, 452}, {260, 448}, {262, 449}, {265, 447},
                                   {269, 419}, {270, 420}, {279, 454}, {281, 157}, {285, 453}};

bool HasTexts(int group) { return group >= 2 && group <= 5; }

}  // namespace

BEGIN_MESSAGE_MAP(CDisplayDlg, CDialog)
  ON_WM_SHOWWINDOW()
  ON_CBN_SELCHANGE(265, OnGroupChange)
  ON_BN_CLICKED(279, OnNormalClicked)
  ON_BN_CLICKED(281, OnFollowsClicked)
  ON_BN_CLICKED(285, OnSystemClicked)
  ON_BN_CLICKED(260, OnFontClicked)
  ON_BN_CLICKED(262, OnBackgroundClicked)
  ON_BN_CLICKED(258, OnDefaultsClicked)
  ON_EN_KILLFOCUS(269, OnTextLeft)
  ON_EN_KILLFOCUS(270, OnTextLeft)
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

CDisplayDlg::CDisplayDlg(CSettings* settings, CWnd* parent) : CDialog(IDD, parent), settings_(settings) {
  system_ = settings_->GetBool(BoolSetting::kSystemColours);
  LoadGroup(0);
}

void CDisplayDlg::LoadGroup(int group) {
  if (group < 0 || group >= kGroups) return;
  const DisplayGroupSettings& own = kDisplayGroups[group];
  if (group == 0) {
    normal_ = 1;
    follows_ = 0;
  } else {
    normal_ = settings_->GetBool(own.likeNormal);
    follows_ = settings_->GetBool(own.sizeFollows);
  }
  const DisplayGroupSettings& shown = normal_ ? kDisplayGroups[0] : own;
  charFormat_ = CHARFORMAT2{};
  charFormat_.cbSize = sizeof charFormat_;
  charFormat_.dwMask = kDisplayFormatMask;
  const std::string face = settings_->GetString(shown.font);
  strncpy(charFormat_.szFaceName, face.c_str(), sizeof charFormat_.szFaceName - 1);
  charFormat_.yHeight = settings_->GetInt(shown.size) * 20;
  charFormat_.crTextColor =
      RGB(settings_->GetInt(shown.red), settings_->GetInt(shown.red + 1), settings_->GetInt(shown.red + 2));
  for (int k = 0; k < 4; ++k) {
    if (settings_->GetBool(shown.bold + k)) charFormat_.dwEffects |= kDisplayEffects[k];
  }
  if (!normal_ && HasTexts(group)) {
    before_ = settings_->GetString(own.textBefore);
    after_ = settings_->GetString(own.textAfter);
  } else {
    before_.Empty();
    after_.Empty();
  }
  background_ = RGB(settings_->GetInt(IntSetting::kBackgroundRed), settings_->GetInt(IntSetting::kBackgroundGreen),
                     settings_->GetInt(IntSetting::kBackgroundBlue));
}

void CDisplayDlg::StoreGroup(int group, bool fromFont) {
  if (group < 0 || group >= kGroups) return;
  const DisplayGroupSettings& own = kDisplayGroups[group];
  const int oldSize = settings_->GetInt(own.size);
  const int newSize = charFormat_.yHeight / 20;
  auto write = [&](const DisplayGroupSettings& g, bool texts) {
    settings_->SetString(g.font, charFormat_.szFaceName);
    settings_->SetInt(g.size, newSize);
    for (int k = 0; k < 4; ++k) settings_->SetBool(g.bold + k, (charFormat_.dwEffects & kDisplayEffects[k]) ? 1 : 0);
    settings_->SetInt(g.red, GetRValue(charFormat_.crTextColor));
    settings_->SetInt(g.red + 1, GetGValue(charFormat_.crTextColor));
    settings_->SetInt(g.red + 2, GetBValue(charFormat_.crTextColor));
    if (texts) {
      settings_->SetString(g.textBefore, before_.Str());
      settings_->SetString(g.textAfter, after_.Str());
    }
  };
  if (group == 0) {
    write(own, /*texts=*/false);
    for (int g = 1; g < kGroups; ++g) {
      if (settings_->GetBool(kDisplayGroups[g].likeNormal)) write(kDisplayGroups[g], HasTexts(g));
    }
  } else {
    settings_->SetBool(own.likeNormal, normal_);
    write(own, HasTexts(group));
  }
  if (fromFont) {
    const int change = newSize - oldSize;
    for (int g = 1; g < kGroups; ++g) {
      const DisplayGroupSettings& other = kDisplayGroups[g];
      if (settings_->GetBool(other.sizeFollows)) {
        settings_->SetInt(other.size, settings_->GetInt(other.size) + change);
      }
    }
  }
}

void CDisplayDlg::UpdatePreview() {
  if (!preview_.GetSafeHwnd()) return;
  preview_.SetBackgroundColor(settings_->GetBool(BoolSetting::kSystemColours), background_);
  CHARFORMAT2 cf = charFormat_;
  preview_.SetDefaultCharFormat(cf);
  preview_.SetWindowText((before_.Str() + "AaBbYyZz" + after_.Str()).c_str());
}

void CDisplayDlg::DoDataExchange(CDataExchange* dx) {
  DDX_CBIndex(dx, 265, group_);
  DDX_Text(dx, 270, after_);
  DDX_Text(dx, 269, before_);
  DDX_Control(dx, 271, preview_);
  DDX_Check(dx, 279, normal_);
  DDX_Check(dx, 281, follows_);
  DDX_Check(dx, 285, system_);
  if (!dx->m_bSaveAndValidate) UpdatePreview();
}

BOOL CDisplayDlg::OnInitDialog() {
  if (CComboBox* groups = static_cast<CComboBox*>(GetDlgItem(265))) {
    for (int k = 0; k < kGroups; ++k) groups->AddString(LoadResString(static_cast<UINT>(1181 + k)).c_str());
  }
  CDialog::OnInitDialog();
  UpdateControls();
  return TRUE;
}

void CDisplayDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  StoreGroup(group_, /*fromFont=*/false);
  settings_->Save();
  EndDialog(IDOK);
}

void CDisplayDlg::OnCancel() {
  settings_->Reload();
  EndDialog(IDCANCEL);
}

void CDisplayDlg::Enable(int id, bool on) {
  if (CWnd* control = GetDlgItem(id)) control->EnableWindow(on ? TRUE : FALSE);
}

void CDisplayDlg::UpdateControls() {
  const bool own = group_ != 0;
  for (int id : {279, 281}) {
    if (CWnd* control = GetDlgItem(id)) control->ShowWindow(own ? SW_SHOW : SW_HIDE);
  }
  const bool texts = !system_ && HasTexts(group_) && !normal_;
  for (int id : {267, 268, 269, 270}) Enable(id, texts);
  if (system_) {
    for (int id : {262, 279, 281, 260}) Enable(id, /*on=*/false);
    return;
  }
  Enable(262, /*on=*/true);
  Enable(279, /*on=*/true);
  Enable(281, !(own && normal_));
  Enable(260, !(own && normal_));
}

void CDisplayDlg::OnShowWindow(BOOL show, UINT status) {
  CDialog::OnShowWindow(show, status);
  if (!show) return;
  UpdateControls();
  if (!system_) {
    for (int id : {271, 272}) {
      if (CWnd* control = GetDlgItem(id)) control->ShowWindow(SW_SHOW);
    }
  }
  if (CWnd* first = GetDlgItem(system_ ? 285 : 265)) GotoDlgCtrl(first);
}

void CDisplayDlg::OnGroupChange() {
  const int previous = group_;
  UpdateData(TRUE);
  const int next = group_;
  group_ = previous;
  StoreGroup(previous, /*fromFont=*/false);
  group_ = next;
  LoadGroup(group_);
  UpdateData(FALSE);
  UpdateControls();
}

void CDisplayDlg::OnNormalClicked() {
  if (group_ == 0) {
    CheckDlgButton(279, BST_CHECKED);
    normal_ = 1;
    return;
  }
  normal_ = IsDlgButtonChecked(279) == BST_CHECKED ? 1 : 0;
  settings_->SetBool(kDisplayGroups[group_].likeNormal, normal_);
  LoadGroup(group_);
  UpdateData(FALSE);
  UpdateControls();
}

void CDisplayDlg::OnFollowsClicked() {
  if (group_ == 0) {
    CheckDlgButton(281, BST_UNCHECKED);
    follows_ = 0;
    return;
  }
  follows_ = IsDlgButtonChecked(281) == BST_CHECKED ? 1 : 0;
  settings_->SetBool(kDisplayGroups[group_].sizeFollows, follows_);
}

void CDisplayDlg::RestoreDisplayDefaults() {
  settings_->ResetDisplayDefaults();
  system_ = settings_->GetBool(BoolSetting::kSystemColours);
  LoadGroup(group_);
  UpdateData(FALSE);
  UpdateControls();
}

void CDisplayDlg::OnSystemClicked() {
  system_ = IsDlgButtonChecked(285) == BST_CHECKED ? 1 : 0;
  settings_->SetBool(BoolSetting::kSystemColours, system_);
  if (system_) {
    RestoreDisplayDefaults();
  } else {
    UpdateControls();
  }
  UpdatePreview();
}

void CDisplayDlg::OnFontClicked() {
  CFontDialog dialog(charFormat_, CF_SCREENFONTS | CF_EFFECTS, nullptr, this);
  if (follows_) {
    dialog.m_cf.Flags |= CF_LIMITSIZE;
    dialog.m_cf.nSizeMin = dialog.m_cf.nSizeMax = charFormat_.yHeight / 20;
  }
  if (dialog.DoModal() != IDOK) return;
  dialog.GetCharFormat(charFormat_);
  charFormat_.cbSize = sizeof charFormat_;
  charFormat_.dwMask = kDisplayFormatMask;
  StoreGroup(group_, /*fromFont=*/true);
  UpdatePreview();
}

void CDisplayDlg::OnBackgroundClicked() {
  CColorDialog dialog(background_, CC_RGBINIT | CC_FULLOPEN, this);
  if (dialog.DoModal() != IDOK) return;
  const COLORREF colour = dialog.GetColor();
  settings_->SetInt(IntSetting::kBackgroundRed, GetRValue(colour));
  settings_->SetInt(IntSetting::kBackgroundGreen, GetGValue(colour));
  settings_->SetInt(IntSetting::kBackgroundBlue, GetBValue(colour));
  background_ = colour;
  UpdatePreview();
}

void CDisplayDlg::OnDefaultsClicked() {
  if (AfxMessageBox(LoadResString(StringId::kAskRestoreDisplaySettings).c_str(), MB_YESNOCANCEL | MB_ICONQUESTION) == IDYES) {
    RestoreDisplayDefaults();
  }
  UpdatePreview();
}

void CDisplayDlg::OnTextLeft() {
  UpdateData(TRUE);
  UpdatePreview();
}

BOOL CDisplayDlg::OnHelpInfo(HELPINFO* info) {
  const UINT stringId = PopupHelpString(kDisplayHelp, std::size(kDisplayHelp), info->iCtrlId);
  const std::string text = stringId ? LoadResString(stringId) : std::string();
  CWnd* control = GetDlgItem(info->iCtrlId);
  CRect r;
  if (control) control->GetWindowRect(r);
  ShowHelpText(control, CPoint(r.left, r.bottom), text);
  return CDialog::OnHelpInfo(info);
}

void CDisplayDlg::ShowHelpText(CWnd*, CPoint where, const std::string& text) {
  ShowPopupText(GetSafeHwnd(), where, text);
}
