// The frame's address box, navigation and edit commands.
#include "browser/shell/MainFrame.h"

CString CMainFrame::GetAddressText() {
  return CString();
}

void CMainFrame::SetAddressText(const CString&) {
}

void CMainFrame::StartBusyAnimation() {
}

void CMainFrame::RunEngineSearch(CString, CString) {
}

void CMainFrame::RunPdfConversion(const CString&) {
}

int CMainFrame::ExecCommand(const char*) {
  return 0;
}

void CMainFrame::GetPageSummary(CPageSummary*) {
}

void CMainFrame::ChooseReadingPane() {
}

void CMainFrame::OnOK() {
}

void CMainFrame::OnFileOpen() {
}

void CMainFrame::OnBack() {
}

void CMainFrame::OnForward() {
}

void CMainFrame::OnHome() {
}

void CMainFrame::OnNewMail() {
}

void CMainFrame::OnCloseWindow() {
}

void CMainFrame::OnPrint() {
}

void CMainFrame::OnFind() {
}

void CMainFrame::OnFindNext() {
}

void CMainFrame::OnFindFromCurrent() {
}

void CMainFrame::OnFindPrevious() {
}

void CMainFrame::OnCut() {
}

void CMainFrame::OnCopy() {
}

void CMainFrame::OnPaste() {
}

void CMainFrame::OnSelectAll() {
}

void CMainFrame::OnSetMark() {
}

void CMainFrame::OnReadFromMark() {
}

void CMainFrame::OnSpeakSelection() {
}

void CMainFrame::OnImpliedSubmission() {
}
