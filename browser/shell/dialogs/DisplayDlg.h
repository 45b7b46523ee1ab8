// CDisplayDlg: the display settings of the text view and the status view, group by group (normal text,
// search results, visited links, links, list items, headings, meta text): font, size, colour and effects,
// whether a group is drawn as normal text, whether its size follows changes of size, the texts spoken before
// and after some groups, the background colour and the use of the system font and colours. Every change is
// made in the settings in memory; OK saves them, Cancel reloads the stored ones. The frame opens it modally.
//
// Decisions:
// - The pop-up help of the dialog's controls is the browser's shared one (PopupHelp.h), reached through
//   ShowHelpText so that tests can catch the text.
#pragma once

#include <string>

#include "mfc/CommonDialogs.h"
#include "mfc/Dialog.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CSettings;

class CDisplayDlg : public CDialog {
 public:
  enum { IDD = 158 };
  static constexpr int kGroups = 7;

  CDisplayDlg(CSettings* settings, CWnd* parent = nullptr);

  // The dialog state, in the order of its data exchange.
  int group_ = 0;
  CString after_;
  CString before_;
  CRichEditCtrl preview_;
  int normal_ = 1;
  int follows_ = 0;
  int system_ = 0;
  CSettings* settings_;
  CHARFORMAT2 charFormat_{};
  COLORREF background_ = 0;

  // Shows group `group` in the dialog state from the settings.
  void LoadGroup(int group);
  // Writes the dialog state into the settings of `group`; `fromFont`: the font dialog changed it, so the
  // groups whose size follows take the change of size too.
  void StoreGroup(int group, bool fromFont);
  void UpdatePreview();

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  // Shows `text` in a pop-up at `where` (screen coordinates) for the control `control`.
  virtual void ShowHelpText(CWnd* control, CPoint where, const std::string& text);

  void OnShowWindow(BOOL show, UINT status);
  void OnGroupChange();
  void OnNormalClicked();
  void OnFollowsClicked();
  void OnSystemClicked();
  void OnFontClicked();
  void OnBackgroundClicked();
  void OnDefaultsClicked();
  void OnTextLeft();
  BOOL OnHelpInfo(HELPINFO* info);
  DECLARE_MESSAGE_MAP()

 private:
  void RestoreDisplayDefaults();
  // Enables or disables the controls for the current group and the system-colours check.
  void UpdateControls();
  void Enable(int id, bool on);
};

ZELORA_API_END
