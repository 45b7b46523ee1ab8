// The browser dialogs the frame runs. Until a dialog is connected its command says so on the status bar,
// sounds the error and counts as cancelled.
#include "browser/shell/MainFrame.h"

namespace {

INT_PTR NotConnected(CMainFrame* frame, UINT command) {
  frame->SetStatusTextId(command);
  frame->PlayErrorSound();
  return IDCANCEL;
}

}  // namespace

INT_PTR CMainFrame::RunSettingsDialog() { return NotConnected(this, 869); }
INT_PTR CMainFrame::RunOptionsDialog() { return NotConnected(this, 871); }
INT_PTR CMainFrame::RunReadingOptionsDialog() { return NotConnected(this, 872); }
INT_PTR CMainFrame::RunSearchEnginesDialog() { return NotConnected(this, 926); }
INT_PTR CMainFrame::RunSearchDialog() { return NotConnected(this, 912); }
INT_PTR CMainFrame::RunToolbarDialog() { return NotConnected(this, 996); }
INT_PTR CMainFrame::RunAnimationDialog() { return NotConnected(this, 1737); }
// The offer is made only when a dialog can make it: without one nothing is shown or sounded.
INT_PTR CMainFrame::RunDefaultBrowserDialog() { return IDCANCEL; }
INT_PTR CMainFrame::RunElementListDialog(int mode, const CStringArray&, int, int*, bool*) {
  return NotConnected(this, mode == 0 ? 854 : 997);
}
bool CMainFrame::ReadSearchEngine(CString*) { return false; }
void CMainFrame::CreateDialUpHelper() {}
void CMainFrame::DeleteDialUpHelper() {}
bool CMainFrame::IsDialUpConnected() { return false; }
void CMainFrame::DialUpHangUp() {}
void CMainFrame::DialUpDial() { NotConnected(this, 949); }
