// CToolbarDialog: the toolbar customisation (template 215). Button k (0 to 10) has its place on the toolbar in
// INT (103 + k), counted from 0, or a negative number when it is not shown; INT 101 chooses small (0) or large
// images and INT 102 = 1 shows text labels. Two lists show the available buttons (379) and the toolbar's
// buttons (377), each row carrying its button's k; add, remove, move up and move down keep the shown places
// 0, 1, 2, ... without gaps. Every edit changes the settings in memory at once, so that a toolbar rebuilt
// after the dialog shows it; OK saves the settings when anything changed, Cancel (and Close) put back the
// values of the opening.
#pragma once

#include <vector>

#include "mfc/Controls.h"
#include "mfc/Dialog.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CSettings;

class CToolbarDialog : public CDialog {
 public:
  enum { IDD = 215 };
  static constexpr int kButtons = 11;
  // Button k's command, name (resource string) and image in bitmap 220.
  static const UINT kCommands[kButtons];
  static const UINT kNames[kButtons];
  static const int kImages[kButtons];

  CToolbarDialog(CSettings* settings, CWnd* parent = nullptr);

  // The buttons of the toolbar (each k), in their order, as the settings place them.
  static std::vector<int> ShownButtons(CSettings& settings);
  // The buttons not on the toolbar, in increasing k.
  static std::vector<int> AvailableButtons(CSettings& settings);

  CSettings* settings_;
  bool changed_ = false;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnAdd();
  void OnRemove();
  void OnMoveUp();
  void OnMoveDown();
  void OnReset();
  void OnImageSize();
  void OnLabels();
  BOOL OnHelpInfo(HELPINFO* info);
  DECLARE_MESSAGE_MAP()

 private:
  int Place(int k);
  void SetPlace(int k, int place);
  // The k of the selected row of `list`, or -1.
  static int SelectedButton(CListCtrl& list);
  static void SelectButton(CListCtrl& list, int k, bool focus);
  void FillList(CListCtrl& list, const std::vector<int>& buttons);
  void FillLists();
  void UpdateButtons();
  void ShowChoices();
  void Enable(int id, bool on);
  void Swap(int offset);

  CListCtrl available_;
  CListCtrl toolbar_;
  CImageList images_;
  int openingPlaces_[kButtons] = {};
  int openingSize_ = 0;
  int openingLabels_ = 0;
};

// Runs the toolbar customisation over `settings` (the frame's command 996); true after OK. Either way the
// caller rebuilds its toolbar from the settings afterwards.
bool RunToolbarDialog(CSettings& settings, CWnd* parent);

ZELORA_API_END
