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

CToolbarDialog::CToolbarDialog(CSettings* settings, CWnd* parent) : CDialog(IDD, parent), settings_(settings) {}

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

int CToolbarDialog::Place(int k) { return settings_->GetInt(IntSetting::kToolbarButton0 + k); }

void CToolbarDialog::SetPlace(int k, int place) { settings_->SetInt(IntSetting::kToolbarButton0 + k, place); }

BOOL CToolbarDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  for (int k = 0; k < kButtons; ++k) openingPlaces_[k] = Place(k);
  openingSize_ = settings_->GetInt(IntSetting::kLargeToolbarImages);
  openingLabels_ = settings_->GetInt(IntSetting::kToolbarLabels);
  if (CComboBox* sizes = static_cast<CComboBox*>(GetDlgItem(384))) {
    sizes->AddString(LoadResString(StringId::kSmallImages).c_str());
    sizes->AddString(LoadResString(StringId::kLargeImages).c_str());
  }
  ShowChoices();
  available_.SubclassDlgItem(379, this);
  toolbar_.SubclassDlgItem(377, this);
  images_.Create(220, kToolbarImageWidth, 0, RGB(255, 0, 255));
  for (CListCtrl* list : {&available_, &toolbar_}) {
    list->InsertColumn(0, "", LVCFMT_LEFT, 200);
    list->SetImageList(&images_, LVSIL_SMALL);
  }
  FillLists();
  UpdateButtons();
  return TRUE;
}

void CToolbarDialog::ShowChoices() {
  if (CComboBox* sizes = static_cast<CComboBox*>(GetDlgItem(384)))
    sizes->SetCurSel(settings_->GetInt(IntSetting::kLargeToolbarImages) != 0 ? 1 : 0);
  CheckDlgButton(394, settings_->GetInt(IntSetting::kToolbarLabels) == 1 ? BST_CHECKED : BST_UNCHECKED);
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
  FillList(available_, AvailableButtons(*settings_));
  FillList(toolbar_, ShownButtons(*settings_));
}

void CToolbarDialog::Enable(int id, bool on) {
  if (CWnd* control = GetDlgItem(id)) control->EnableWindow(on ? TRUE : FALSE);
}

void CToolbarDialog::UpdateButtons() {
  const int shown = toolbar_.GetItemCount();
  Enable(385, available_.GetItemCount() > 0);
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
  const int added = SelectedButton(available_);
  if (added < 0 || added >= kButtons) return;
  const int beforeRow = toolbar_.GetNextItem(-1, LVNI_SELECTED);
  if (beforeRow > 0) {
    const int place = Place(static_cast<int>(toolbar_.GetItemData(beforeRow)));
    for (int k = 0; k < kButtons; ++k) {
      if (Place(k) >= place) SetPlace(k, Place(k) + 1);
    }
    SetPlace(added, place);
  } else {
    SetPlace(added, toolbar_.GetItemCount());
  }
  changed_ = true;
  FillLists();
  SelectButton(toolbar_, added, /*focus=*/true);
  UpdateButtons();
}

void CToolbarDialog::OnRemove() {
  const int removed = SelectedButton(toolbar_);
  if (removed < 0 || removed >= kButtons) return;
  const int old = Place(removed);
  SetPlace(removed, -1);
  for (int k = 0; k < kButtons; ++k) {
    if (Place(k) > old) SetPlace(k, Place(k) - 1);
  }
  changed_ = true;
  FillLists();
  SelectButton(available_, removed, /*focus=*/false);
  UpdateButtons();
}

// Moves the selected toolbar button one place back (offset -1) or on (+1), changing places with its
// neighbour.
void CToolbarDialog::Swap(int offset) {
  const int moved = SelectedButton(toolbar_);
  if (moved < 0 || moved >= kButtons) return;
  const int place = Place(moved);
  const int target = place + offset;
  if (target < 0 || target > toolbar_.GetItemCount() - 1) return;
  for (int k = 0; k < kButtons; ++k) {
    if (k != moved && Place(k) == target) SetPlace(k, place);
  }
  SetPlace(moved, target);
  changed_ = true;
  FillList(toolbar_, ShownButtons(*settings_));
  SelectButton(toolbar_, moved, /*focus=*/false);
}

void CToolbarDialog::OnMoveUp() { Swap(-1); }

void CToolbarDialog::OnMoveDown() { Swap(+1); }

void CToolbarDialog::OnReset() {
  for (int k = 0; k < kButtons; ++k) SetPlace(k, k);
  settings_->SetInt(IntSetting::kLargeToolbarImages, 0);
  settings_->SetInt(IntSetting::kToolbarLabels, 1);
  changed_ = true;
  FillLists();
  UpdateButtons();
  ShowChoices();
}

void CToolbarDialog::OnImageSize() {
  CComboBox* sizes = static_cast<CComboBox*>(GetDlgItem(384));
  settings_->SetInt(IntSetting::kLargeToolbarImages, sizes && sizes->GetCurSel() == 1 ? 1 : 0);
  changed_ = true;
}

void CToolbarDialog::OnLabels() {
  settings_->SetInt(IntSetting::kToolbarLabels, IsDlgButtonChecked(394) == BST_CHECKED ? 1 : 0);
  changed_ = true;
}

void CToolbarDialog::OnOK() {
  if (changed_) settings_->Save();
  EndDialog(IDOK);
}

void CToolbarDialog::OnCancel() {
  if (changed_) {
    for (int k = 0; k < kButtons; ++k) SetPlace(k, openingPlaces_[k]);
    settings_->SetInt(IntSetting::kLargeToolbarImages, openingSize_ != 0 ? 1 : 0);
    settings_->SetInt(IntSetting::kToolbarLabels, openingLabels_ == 1 ? 1 : 0);
  }
  EndDialog(IDCANCEL);
}

BOOL CToolbarDialog::OnHelpInfo(HELPINFO* info) { return ShowPopupHelp(this, info, kToolbarHelp); }

bool RunToolbarDialog(CSettings& settings, CWnd* parent) {
  CToolbarDialog dialog(&settings, parent);
  return dialog.DoModal() == IDOK;
}
