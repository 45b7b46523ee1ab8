// The frame's message handlers: speech, embedded objects, activation, menus, help, dial-up, mail, page events.
#include "browser/shell/MainFrame.h"

LRESULT CMainFrame::OnStopSpeaking(WPARAM, LPARAM) {
  return 0;
}

LRESULT CMainFrame::OnSpeechMarker(WPARAM, LPARAM) {
  return 0;
}

LRESULT CMainFrame::OnEmbeddedObjectActivated(WPARAM, LPARAM) {
  return 0;
}

LRESULT CMainFrame::OnDialEvent(WPARAM, LPARAM) {
  return 0;
}

void CMainFrame::OnActivate(UINT, CWnd*, BOOL) {
}

void CMainFrame::OnInitMenu(CMenu*) {
}

void CMainFrame::OnExitMenuLoop(BOOL) {
}

LRESULT CMainFrame::OnMenuChar(UINT, UINT, CMenu*) {
  return 0;
}

BOOL CMainFrame::OnHelpInfo(HELPINFO*) {
  return TRUE;
}

void CMainFrame::OnSysColorChange() {
}

void CMainFrame::EnterEmbeddedObjectMode(HWND) {
}

HWND CMainFrame::LeaveObjectMode() {
  return nullptr;
}

void CMainFrame::EnterObjectMode(HWND) {
}

int CMainFrame::RunControlPanelApplet(int) {
  return 0;
}

void CMainFrame::OnSaveAs() {
}

void CMainFrame::OnContextMenu() {
}

void CMainFrame::OnViewSource() {
}

void CMainFrame::OnDialUp() {
}

void CMainFrame::OnUpdateDialUp(CCmdUI*) {
}

void CMainFrame::OnMailPage(UINT) {
}

void CMainFrame::OnStartMail() {
}

void CMainFrame::OnPageEvent(UINT) {
}
