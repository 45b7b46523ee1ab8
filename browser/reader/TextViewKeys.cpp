// The text view's keyboard commands.
#include "browser/reader/TextView.h"

void CTextView::OnKeyDown(UINT, UINT, UINT) { Default(); }

void CTextView::OnKeyUp(UINT, UINT, UINT) { Default(); }

void CTextView::OnTimer(UINT_PTR) { Default(); }

void CTextView::ResetKeyState() {}
