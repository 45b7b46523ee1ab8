// The text view's commands: selection, line reading, help, forms, print, save and the mouse.
#include "browser/reader/TextView.h"

void CTextView::Print() {}

void CTextView::SaveAs() {}

void CTextView::CollectForPrint() {}

void CTextView::BeginSelection() {}

void CTextView::EndSelection() {}

void CTextView::NextLine() {}

void CTextView::PreviousLine() {}

void CTextView::FirstWordOfLine() {}

void CTextView::LastWordOfLine() {}

int CTextView::ReadRange(int, int) { return -1; }

void CTextView::OnKeyF1(bool) {}

int CTextView::StoreFormAsSearchEngine(bool) { return 0; }

void CTextView::OnFilePrint() {}

void CTextView::OnFileSaveAs() {}

void CTextView::OnLButtonUp(UINT, CPoint) { Default(); }

void CTextView::OnRButtonUp(UINT, CPoint) { Default(); }
