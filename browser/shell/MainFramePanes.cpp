// The frame's pane toggles, pane ring and the announcement of the active pane.
#include "browser/shell/MainFrame.h"

void CMainFrame::SwitchPane() {
}

void CMainFrame::SwitchPanePrevious() {
}

void CMainFrame::AnnounceActivePane() {
}

void CMainFrame::OnToggleTextView() {
}

void CMainFrame::OnToggleGraphicsPane() {
}

void CMainFrame::OnToggleHistoryPane() {
}

void CMainFrame::OnToggleStatusPane() {
}

void CMainFrame::OnNextPane() {
}

void CMainFrame::OnPreviousPane() {
}
