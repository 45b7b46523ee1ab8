#include "browser/shell/dialogs/PopupHelp.h"

#include <string>

#include "mfc/CommonDialogs.h"
#include "speech_services/settings/ResourceStrings.h"
#include "win/user.h"

UINT PopupHelpString(const CPopupHelpEntry* table, size_t count, int controlId) {
  for (size_t i = 0; table && i < count; ++i) {
    if (table[i].controlId == controlId) return table[i].stringId;
  }
  return 0;
}

void ShowPopupText(HWND owner, POINT where, const std::string& text) {
  HH_POPUP popup{};
  popup.cbStruct = 52;  // the record's size in the help control's own layout
  popup.hinst = nullptr;
  popup.idString = 0;
  popup.pszText = text.c_str();
  popup.pt = where;
  popup.clrForeground = static_cast<COLORREF>(-1);
  popup.clrBackground = static_cast<COLORREF>(-1);
  popup.rcMargins = RECT{-1, -1, -1, -1};
  popup.pszFont = nullptr;
  HtmlHelp(owner, nullptr, HH_DISPLAY_TEXT_POPUP, reinterpret_cast<DWORD_PTR>(&popup));
}

BOOL ShowPopupHelp(CWnd* dialog, const HELPINFO* info, const CPopupHelpEntry* table, size_t count) {
  if (!dialog || !info) return FALSE;
  const UINT stringId = PopupHelpString(table, count, info->iCtrlId);
  const std::string text = stringId ? LoadResString(stringId) : std::string();
  HWND control = static_cast<HWND>(info->hItemHandle);
  if (!control || !::IsWindow(control)) control = ::GetDlgItem(dialog->m_hWnd, info->iCtrlId);
  RECT rect{};
  if (control) ::GetWindowRect(control, &rect);
  ShowPopupText(dialog->m_hWnd, POINT{rect.left, rect.bottom}, text);
  return static_cast<BOOL>(dialog->Default());
}
