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

CDisplayDlg::CDisplayDlg(CSettings* settings, CWnd* parent) : CDialog(IDD, parent), m_settings(settings) {
  m_system = m_settings->GetBool(BoolSetting::kSystemColours);
  LoadGroup(0);
}

void CDisplayDlg::LoadGroup(int group) {
  if (group < 0 || group >= kGroups) return;
  const DisplayGroupSettings& own = kDisplayGroups[group];
  if (group == 0) {
    m_normal = 1;
    m_follows = 0;
  } else {
    m_normal = m_settings->GetBool(own.likeNormal);
    m_follows = m_settings->GetBool(own.sizeFollows);
  }
  const DisplayGroupSettings& shown = m_normal ? kDisplayGroups[0] : own;
  m_cf = CHARFORMAT2{};
  m_cf.cbSize = sizeof m_cf;
  m_cf.dwMask = kDisplayFormatMask;
  const std::string face = m_settings->GetString(shown.font);
  strncpy(m_cf.szFaceName, face.c_str(), sizeof m_cf.szFaceName - 1);
  m_cf.yHeight = m_settings->GetInt(shown.size) * 20;
  m_cf.crTextColor =
      RGB(m_settings->GetInt(shown.red), m_settings->GetInt(shown.red + 1), m_settings->GetInt(shown.red + 2));
  for (int k = 0; k < 4; ++k) {
    if (m_settings->GetBool(shown.bold + k)) m_cf.dwEffects |= kDisplayEffects[k];
  }
  if (!m_normal && HasTexts(group)) {
    m_before = m_settings->GetString(own.textBefore);
    m_after = m_settings->GetString(own.textAfter);
  } else {
    m_before.Empty();
    m_after.Empty();
  }
  m_background = RGB(m_settings->GetInt(IntSetting::kBackgroundRed), m_settings->GetInt(IntSetting::kBackgroundGreen),
                     m_settings->GetInt(IntSetting::kBackgroundBlue));
}

void CDisplayDlg::StoreGroup(int group, bool fromFont) {
  if (group < 0 || group >= kGroups) return;
  const DisplayGroupSettings& own = kDisplayGroups[group];
  const int oldSize = m_settings->GetInt(own.size);
  const int newSize = m_cf.yHeight / 20;
  auto write = [&](const DisplayGroupSettings& g, bool texts) {
    m_settings->SetString(g.font, m_cf.szFaceName);
    m_settings->SetInt(g.size, newSize);
    for (int k = 0; k < 4; ++k) m_settings->SetBool(g.bold + k, (m_cf.dwEffects & kDisplayEffects[k]) ? 1 : 0);
    m_settings->SetInt(g.red, GetRValue(m_cf.crTextColor));
    m_settings->SetInt(g.red + 1, GetGValue(m_cf.crTextColor));
    m_settings->SetInt(g.red + 2, GetBValue(m_cf.crTextColor));
    if (texts) {
      m_settings->SetString(g.textBefore, m_before.Str());
      m_settings->SetString(g.textAfter, m_after.Str());
    }
  };
  if (group == 0) {
    write(own, false);
    for (int g = 1; g < kGroups; ++g) {
      if (m_settings->GetBool(kDisplayGroups[g].likeNormal)) write(kDisplayGroups[g], HasTexts(g));
    }
  } else {
    m_settings->SetBool(own.likeNormal, m_normal);
    write(own, HasTexts(group));
  }
  if (fromFont) {
    const int change = newSize - oldSize;
    for (int g = 1; g < kGroups; ++g) {
      const DisplayGroupSettings& other = kDisplayGroups[g];
      if (m_settings->GetBool(other.sizeFollows)) {
        m_settings->SetInt(other.size, m_settings->GetInt(other.size) + change);
      }
    }
  }
}

void CDisplayDlg::UpdatePreview() {
  if (!m_preview.GetSafeHwnd()) return;
  m_preview.SetBackgroundColor(m_settings->GetBool(BoolSetting::kSystemColours), m_background);
  CHARFORMAT2 cf = m_cf;
  m_preview.SetDefaultCharFormat(cf);
  m_preview.SetWindowText((m_before.Str() + "AaBbYyZz" + m_after.Str()).c_str());
}

void CDisplayDlg::DoDataExchange(CDataExchange* dx) {
  DDX_CBIndex(dx, 265, m_group);
  DDX_Text(dx, 270, m_after);
  DDX_Text(dx, 269, m_before);
  DDX_Control(dx, 271, m_preview);
  DDX_Check(dx, 279, m_normal);
  DDX_Check(dx, 281, m_follows);
  DDX_Check(dx, 285, m_system);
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
  StoreGroup(m_group, false);
  m_settings->Save();
  EndDialog(IDOK);
}

void CDisplayDlg::OnCancel() {
  m_settings->Reload();
  EndDialog(IDCANCEL);
}

void CDisplayDlg::Enable(int id, bool on) {
  if (CWnd* control = GetDlgItem(id)) control->EnableWindow(on ? TRUE : FALSE);
}

void CDisplayDlg::UpdateControls() {
  const bool own = m_group != 0;
  for (int id : {279, 281}) {
    if (CWnd* control = GetDlgItem(id)) control->ShowWindow(own ? SW_SHOW : SW_HIDE);
  }
  const bool texts = !m_system && HasTexts(m_group) && !m_normal;
  for (int id : {267, 268, 269, 270}) Enable(id, texts);
  if (m_system) {
    for (int id : {262, 279, 281, 260}) Enable(id, false);
    return;
  }
  Enable(262, true);
  Enable(279, true);
  Enable(281, !(own && m_normal));
  Enable(260, !(own && m_normal));
}

void CDisplayDlg::OnShowWindow(BOOL show, UINT status) {
  CDialog::OnShowWindow(show, status);
  if (!show) return;
  UpdateControls();
  if (!m_system) {
    for (int id : {271, 272}) {
      if (CWnd* control = GetDlgItem(id)) control->ShowWindow(SW_SHOW);
    }
  }
  if (CWnd* first = GetDlgItem(m_system ? 285 : 265)) GotoDlgCtrl(first);
}

void CDisplayDlg::OnGroupChange() {
  const int previous = m_group;
  UpdateData(TRUE);
  const int next = m_group;
  m_group = previous;
  StoreGroup(previous, false);
  m_group = next;
  LoadGroup(m_group);
  UpdateData(FALSE);
  UpdateControls();
}

void CDisplayDlg::OnNormalClicked() {
  if (m_group == 0) {
    CheckDlgButton(279, BST_CHECKED);
    m_normal = 1;
    return;
  }
  m_normal = IsDlgButtonChecked(279) == BST_CHECKED ? 1 : 0;
  m_settings->SetBool(kDisplayGroups[m_group].likeNormal, m_normal);
  LoadGroup(m_group);
  UpdateData(FALSE);
  UpdateControls();
}

void CDisplayDlg::OnFollowsClicked() {
  if (m_group == 0) {
    CheckDlgButton(281, BST_UNCHECKED);
    m_follows = 0;
    return;
  }
  m_follows = IsDlgButtonChecked(281) == BST_CHECKED ? 1 : 0;
  m_settings->SetBool(kDisplayGroups[m_group].sizeFollows, m_follows);
}

void CDisplayDlg::RestoreDisplayDefaults() {
  m_settings->ResetDisplayDefaults();
  m_system = m_settings->GetBool(BoolSetting::kSystemColours);
  LoadGroup(m_group);
  UpdateData(FALSE);
  UpdateControls();
}

void CDisplayDlg::OnSystemClicked() {
  m_system = IsDlgButtonChecked(285) == BST_CHECKED ? 1 : 0;
  m_settings->SetBool(BoolSetting::kSystemColours, m_system);
  if (m_system) {
    RestoreDisplayDefaults();
  } else {
    UpdateControls();
  }
  UpdatePreview();
}

void CDisplayDlg::OnFontClicked() {
  CFontDialog dialog(m_cf, CF_SCREENFONTS | CF_EFFECTS, nullptr, this);
  if (m_follows) {
    dialog.m_cf.Flags |= CF_LIMITSIZE;
    dialog.m_cf.nSizeMin = dialog.m_cf.nSizeMax = m_cf.yHeight / 20;
  }
  if (dialog.DoModal() != IDOK) return;
  dialog.GetCharFormat(m_cf);
  m_cf.cbSize = sizeof m_cf;
  m_cf.dwMask = kDisplayFormatMask;
  StoreGroup(m_group, true);
  UpdatePreview();
}

void CDisplayDlg::OnBackgroundClicked() {
  CColorDialog dialog(m_background, CC_RGBINIT | CC_FULLOPEN, this);
  if (dialog.DoModal() != IDOK) return;
  const COLORREF colour = dialog.GetColor();
  m_settings->SetInt(IntSetting::kBackgroundRed, GetRValue(colour));
  m_settings->SetInt(IntSetting::kBackgroundGreen, GetGValue(colour));
  m_settings->SetInt(IntSetting::kBackgroundBlue, GetBValue(colour));
  m_background = colour;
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
