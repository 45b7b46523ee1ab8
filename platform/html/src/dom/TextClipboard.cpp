#include "TextClipboard.h"

#include <algorithm>

#include "win/clipboard.h"
#include "win/memory.h"

namespace zelora::html {

bool PutClipboardText(std::u16string_view text) {
  if (!OpenClipboard(nullptr)) return false;
  bool ok = false;
  if (EmptyClipboard()) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
    if (auto* p = block ? static_cast<char16_t*>(GlobalLock(block)) : nullptr) {
      std::copy(text.begin(), text.end(), p);
      p[text.size()] = 0;
      GlobalUnlock(block);
      ok = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    }
    if (block && !ok) GlobalFree(block);
  }
  CloseClipboard();
  return ok;
}

bool GetClipboardText(std::u16string* text) {
  text->clear();
  if (!OpenClipboard(nullptr)) return false;
  bool ok = false;
  if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* p = static_cast<const char16_t*>(GlobalLock(block))) {
      *text = p;
      ok = true;
      GlobalUnlock(block);
    }
  }
  CloseClipboard();
  return ok;
}

}  // namespace zelora::html
