// Text on the station's clipboard (CF_UNICODETEXT), for the edit and copy commands of the browser control.
#pragma once

#include <string>
#include <string_view>

namespace zelora::html {

// Replaces the clipboard's contents with text; false when the clipboard could not be opened or written.
bool PutClipboardText(std::u16string_view text);
// The clipboard's text; false when it holds none or could not be opened.
bool GetClipboardText(std::u16string* text);

}  // namespace zelora::html
