// tovtext: prints the text box of the reading program's window "Varnook" (read with WM_GETTEXT), UTF-8, and
// ends with 0; 1 when there is no such window.
#include <cstdio>
#include <string>

#include "win/text.h"
#include "win/user.h"

int main() {
  HWND dialog = FindWindowW(nullptr, u"Varnook");
  if (!dialog) return 1;
  HWND box = GetDlgItem(dialog, 1007);
  if (!box) return 1;
  const LRESULT length = SendMessageW(box, WM_GETTEXTLENGTH, 0, 0);
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  const LRESULT n = SendMessageW(box, WM_GETTEXT, static_cast<WPARAM>(length + 1), reinterpret_cast<LPARAM>(text.data()));
  text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  std::printf("%s", zelora::win::WideToUtf8(text).c_str());
  return 0;
}
