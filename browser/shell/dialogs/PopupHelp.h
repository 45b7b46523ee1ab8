// The pop-up help every dialog of the browser offers for its controls: on a control's help request (F1, or the
// help button on a control) the control's id picks a resource string from the dialog's table (an unknown id gives
// the empty text); the text is shown with the help control's text pop-up at the left and bottom of the control's
// window rectangle, owned by the dialog; then the default help processing runs.
#pragma once

#include <cstddef>
#include <string>

#include "mfc/Wnd.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

// One row of a dialog's help table: a control id and the number of its resource string.
struct CPopupHelpEntry {
  int controlId;
  UINT stringId;
};

// The resource string of `controlId` in the table; 0 when the id is not in it.
UINT PopupHelpString(const CPopupHelpEntry* table, size_t count, int controlId);

// Shows `text` in the help control's text pop-up at `where` (screen coordinates), owned by `owner`.
void ShowPopupText(HWND owner, POINT where, const std::string& text);

// Shows the pop-up help of the control `info` names, then runs the dialog's default help processing; answers
// what that gives. `dialog` is the dialog that got WM_HELP.
BOOL ShowPopupHelp(CWnd* dialog, const HELPINFO* info, const CPopupHelpEntry* table, size_t count);

template <size_t N>
BOOL ShowPopupHelp(CWnd* dialog, const HELPINFO* info, const CPopupHelpEntry (&table)[N]) {
  return ShowPopupHelp(dialog, info, table, N);
}

ZELORA_API_END
