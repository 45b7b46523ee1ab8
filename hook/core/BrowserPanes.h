// Recognising the browser's panes by the texts it gives them or their ancestors. Each test walks up with
// CWinWalker and answers false for a null window or a missing ancestor.
#pragma once

#include "win/types.h"

bool IsInGraphicsView(HWND hwnd);      // the third ancestor is the graphics view
bool IsInGraphicsViewDeep(HWND hwnd);  // the fourth ancestor is the graphics view
bool IsInStatusViews(HWND hwnd);       // the parent is the status splitter
bool IsInTextViews(HWND hwnd);         // the parent is the text splitter
bool IsHistoryView(HWND hwnd);         // the window is the history view
// In the browser's own process: the window is one of its panes.
bool IsBrowserPane(HWND hwnd);
