#include "browser/shell/dialogs/ToolbarDialog.h"

#include "browser/shell/dialogs/PopupHelp.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/Settings.h"
#include "zelres/StringIds.h"

const UINT CToolbarDialog::kCommands[kButtons] = {842, 843, 835, 836, 844, 912, 846, 57607, 847, 845, 108};
const UINT CToolbarDialog::kNames[kButtons] = {224, 225, 226, 227, 228, 229, 230, 231, 232, 173, 234};
const int CToolbarDialog::kImages[kButtons] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 9};

namespace {

constexpr CPopupHelpEntry kToolbarHelp[] = {{1, 179},   {8, 190},   {100, 180}, {377, 186}, {379, 185}, {384, 187},
                                            {385, 183}, {387, 184}, {391, 181}, {392, 182}, {394, 178}};
constexpr int kToolbarImageWidth = 21;  // the small set: 11 images of 21 x 19

}  // namespace

BEGIN_MESSAGE_MAP(CToolbarDialog, CDialog)
  ON_BN_CLICKED(385, OnAdd)
  ON_BN_CLICKED(387, OnRemove)
  ON_BN_CLICKED(391, OnMoveUp)
  ON_BN_CLICKED(392, OnMoveDown)
  ON_BN_CLICKED(100, OnReset)
  ON_BN_CLICKED(8, OnCancel)
  ON_CBN_SELCHANGE(384, OnImageSize)
  ON_BN_CLICKED(394, OnLabels)
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

CToolbarDialog::CToolbarDialog(CSettings* settings, CWnd* parent) : CDialog(IDD, parent), m_settings(settings) {}

std::vector<int> CToolbarDialog::ShownButtons(CSettings& settings) {
  std::vector<int> shown;
  for (int place = 0; place < kButtons; ++place) {
    for (int k = 0; k < kButtons; ++k) {
      if (settings.GetInt(IntSetting::kToolbarButton0 + k) == place) shown.push_back(k);
    }
  }
  return shown;
}

std::vector<int> CToolbarDialog::AvailableButtons(CSettings& settings) {
  std::vector<int> available;
  for (int k = 0; k < kButtons; ++k) {
    if (settings.GetInt(IntSetting::kToolbarButton0 + k) < 0) available.push_back(k);
  }
  return available;
}

int CToolbarDialog::Place(int k) { return m_settings->GetInt(IntSetting::kToolbarButton0 + k); }

void CToolbarDialog::SetPlace(int k, int place) { m_settings->SetInt(IntSetting::kToolbarButton0 + k, place); }

BOOL CToolbarDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  for (int k = 0; k < kButtons; ++k) m_openingPlaces[k] = Place(k);
  m_openingSize = m_settings->GetInt(IntSetting::kLargeToolbarImages);
  m_openingLabels = m_settings->GetInt(IntSetting::kToolbarLabels);
  if (CComboBox* sizes = static_cast<CComboBox*>(GetDlgItem(384))) {
    sizes->AddString(LoadResString(StringId::kSmallImages).c_str());
    sizes->AddString(LoadResString(StringId::kLargeImages).c_str());
  }
  ShowChoices();
  m_available.SubclassDlgItem(379, this);
  m_toolbar.SubclassDlgItem(377, this);
  m_images.Create(220, kToolbarImageWidth, 0, RGB(255, 0, 255));
  for (CListCtrl* list : {&m_available, &m_toolbar}) {
    list->InsertColumn(0, "", LVCFMT_LEFT, 200);
    list->SetImageList(&m_images, LVSIL_SMALL);
  }
  FillLists();
  UpdateButtons();
  return TRUE;
}

void CToolbarDialog::ShowChoices() {
  if (CComboBox* sizes = static_cast<CComboBox*>(GetDlgItem(384)))
    sizes->SetCurSel(m_settings->GetInt(IntSetting::kLargeToolbarImages) != 0 ? 1 : 0);
  CheckDlgButton(394, m_settings->GetInt(IntSetting::kToolbarLabels) == 1 ? BST_CHECKED : BST_UNCHECKED);
}

void CToolbarDialog::FillList(CListCtrl& list, const std::vector<int>& buttons) {
  list.DeleteAllItems();
  int row = 0;
  for (int k : buttons) {
    const int at = list.InsertItem(row++, LoadResString(kNames[k]).c_str(), kImages[k]);
    list.SetItemData(at, static_cast<DWORD_PTR>(k));
  }
}

void CToolbarDialog::FillLists() {
  FillList(m_available, AvailableButtons(*m_settings));
  FillList(m_toolbar, ShownButtons(*m_settings));
}

void CToolbarDialog::Enable(int id, bool on) {
  if (CWnd* control = GetDlgItem(id)) control->EnableWindow(on ? TRUE : FALSE);
}

void CToolbarDialog::UpdateButtons() {
  const int shown = m_toolbar.GetItemCount();
  Enable(385, m_available.GetItemCount() > 0);
  Enable(387, shown > 0);
  Enable(391, shown > 1);
  Enable(392, shown > 1);
}

int CToolbarDialog::SelectedButton(CListCtrl& list) {
  const int row = list.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0) return -1;
  return static_cast<int>(list.GetItemData(row));
}

void CToolbarDialog::SelectButton(CListCtrl& list, int k, bool focus) {
  for (int row = 0; row < list.GetItemCount(); ++row) {
    if (static_cast<int>(list.GetItemData(row)) != k) continue;
    list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list.EnsureVisible(row, FALSE);
    if (focus) list.SetFocus();
    return;
  }
}

void CToolbarDialog::OnAdd() {
  const int added = SelectedButton(m_available);
  if (added < 0 || added >= kButtons) return;
  const int beforeRow = m_toolbar.GetNextItem(-1, LVNI_SELECTED);
  if (beforeRow > 0) {
    const int place = Place(static_cast<int>(m_toolbar.GetItemData(beforeRow)));
    for (int k = 0; k < kButtons; ++k) {
      if (Place(k) >= place) SetPlace(k, Place(k) + 1);
    }
    SetPlace(added, place);
  } else {
    SetPlace(added, m_toolbar.GetItemCount());
  }
  m_changed = true;
  FillLists();
  SelectButton(m_toolbar, added, true);
  UpdateButtons();
}

void CToolbarDialog::OnRemove() {
  const int removed = SelectedButton(m_toolbar);
  if (removed < 0 || removed >= kButtons) return;
  const int old = Place(removed);
  SetPlace(removed, -1);
  for (int k = 0; k < kButtons; ++k) {
    if (Place(k) > old) SetPlace(k, Place(k) - 1);
  }
  m_changed = true;
  FillLists();
  SelectButton(m_available, removed, false);
  UpdateButtons();
}

// Moves the selected toolbar button one place back (offset -1) or on (+1), changing places with its
// neighbour.
void CToolbarDialog::Swap(int offset) {
  const int moved = SelectedButton(m_toolbar);
  if (moved < 0 || moved >= kButtons) return;
  const int place = Place(moved);
  const int target = place + offset;
  if (target < 0 || target > m_toolbar.GetItemCount() - 1) return;
  for (int k = 0; k < kButtons; ++k) {
    if (k != moved && Place(k) == target) SetPlace(k, place);
  }
  SetPlace(moved, target);
  m_changed = true;
  FillList(m_toolbar, ShownButtons(*m_settings));
  SelectButton(m_toolbar, moved, false);
}

void CToolbarDialog::OnMoveUp() { Swap(-1); }

void CToolbarDialog::OnMoveDown() { Swap(+1); }

void CToolbarDialog::OnReset() {
  for (int k = 0; k < kButtons; ++k) SetPlace(k, k);
  m_settings->SetInt(IntSetting::kLargeToolbarImages, 0);
  m_settings->SetInt(IntSetting::kToolbarLabels, 1);
  m_changed = true;
  FillLists();
  UpdateButtons();
  ShowChoices();
}

void CToolbarDialog::OnImageSize() {
  CComboBox* sizes = static_cast<CComboBox*>(GetDlgItem(384));
  m_settings->SetInt(IntSetting::kLargeToolbarImages, sizes && sizes->GetCurSel() == 1 ? 1 : 0);
  m_changed = true;
}

void CToolbarDialog::OnLabels() {
  m_settings->SetInt(IntSetting::kToolbarLabels, IsDlgButtonChecked(394) == BST_CHECKED ? 1 : 0);
  m_changed = true;
}

void CToolbarDialog::OnOK() {
  if (m_changed) m_settings->Save();
  EndDialog(IDOK);
}

void CToolbarDialog::OnCancel() {
  if (m_changed) {
    for (int k = 0; k < kButtons; ++k) SetPlace(k, m_openingPlaces[k]);
    m_settings->SetInt(IntSetting::kLargeToolbarImages, m_openingSize != 0 ? 1 : 0);
    m_settings->SetInt(IntSetting::kToolbarLabels, m_openingLabels == 1 ? 1 : 0);
  }
  EndDialog(IDCANCEL);
}

BOOL CToolbarDialog::OnHelpInfo(HELPINFO* info) { return ShowPopupHelp(this, info, kToolbarHelp); }

bool RunToolbarDialog(CSettings& settings, CWnd* parent) {
  CToolbarDialog dialog(&settings, parent);
  return dialog.DoModal() == IDOK;
}
