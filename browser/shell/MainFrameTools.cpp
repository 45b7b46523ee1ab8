// The frame's view, layout and tool commands, bar notifications and collections.
#include "browser/shell/MainFrame.h"

void CMainFrame::OnDropDownButton() {
}

void CMainFrame::OnStop() {
}

void CMainFrame::OnRefresh() {
}

void CMainFrame::OnTextSize(UINT) {
}

void CMainFrame::OnMenuBar() {
}

void CMainFrame::OnLinkList() {
}

void CMainFrame::OnFrameList() {
}

void CMainFrame::OnInternetOptions() {
}

void CMainFrame::OnHelpPage(UINT) {
}

void CMainFrame::OnPageSource() {
}

void CMainFrame::OnPageSummary() {
}

void CMainFrame::OnWhereAmI() {
}

void CMainFrame::OnDisplayDialog() {
}

void CMainFrame::OnElementInfo() {
}

void CMainFrame::OnAnnouncePaneAndMode() {
}

void CMainFrame::OnAddressBand() {
}

void CMainFrame::OnStatusBar() {
}

void CMainFrame::OnCustomizeToolbar() {
}

void CMainFrame::OnAccessKeyList() {
}

void CMainFrame::OnAccessKey(UINT) {
}

void CMainFrame::OnControlPanel(UINT) {
}

void CMainFrame::OnSystemColors() {
}

void CMainFrame::OnBrowserColors() {
}

void CMainFrame::OnAnimationDialog() {
}

void CMainFrame::OnImportSettings() {
}

void CMainFrame::OnExportSettings() {
}

void CMainFrame::OnToolbar() {
}

void CMainFrame::OnAddressBeginEdit(NMHDR*, LRESULT*) {
}

void CMainFrame::OnAddressEndEdit(NMHDR*, LRESULT*) {
}

void CMainFrame::OnAddressEditChange() {
}

void CMainFrame::OnAddressSelChange() {
}

void CMainFrame::OnToolbarDropDown(NMHDR*, LRESULT*) {
}

LRESULT CMainFrame::OnLinksReady(WPARAM, LPARAM) {
  return 0;
}

LRESULT CMainFrame::OnCollectionReady(WPARAM, LPARAM) {
  return 0;
}

LRESULT CMainFrame::OnAccessKeysReady(WPARAM, LPARAM) {
  return 0;
}
