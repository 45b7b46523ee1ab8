// CAnimationDialog: the mouse and animation options (template 218): a click moves the reading position
// (BOOL 77), a selection made with the mouse is spoken (BOOL 78), highlighting (BOOL 5), reading when a page
// has loaded and on Tab (BOOL 79) and the page's animations (BOOL 80). OK writes them in memory; when the
// animation choice changed, the browser's animation value under HKEY_CURRENT_USER follows it and the change is
// broadcast to the station's windows.
#pragma once

#include "mfc/Dialog.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CSettings;

class CAnimationDialog : public CDialog {
 public:
  enum { IDD = 218 };
  CAnimationDialog(CSettings* settings, CWnd* parent = nullptr);

  CSettings* settings_;
  int click_ = 0;      // 396, BOOL 77
  int selection_ = 0;  // 398, BOOL 78
  int highlight_ = 0;  // 400, BOOL 5
  int readOnLoad_ = 0; // 403, BOOL 79
  int animation_ = 0;  // 404, BOOL 80
  int animationAtOpening_ = 0;

  // The key whose animation value OK writes, and the text broadcast with the change.
  static constexpr const char* kBrowserKey = "Software\\Microsoft\\Internet Explorer\\Main";

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  void OnRestore();
  BOOL OnHelpInfo(HELPINFO* info);
  DECLARE_MESSAGE_MAP()

 private:
  void WriteAnimationValue(bool play);
};

// Runs the mouse and animation options over `settings`; true after OK (the settings are changed in memory
// only: the caller saves them when it wants to).
bool RunAnimationDialog(CSettings& settings, CWnd* parent);

ZELORA_API_END
