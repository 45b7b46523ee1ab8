// What the controls share: finding an item by its text, listing a folder into a list, the clipboard as text.
#include "Control.h"
#include "win/clipboard.h"
#include "win/files.h"
#include "win/memory.h"
#include "win/text.h"

namespace zelora::mfc {

int FindListItem(int count, const std::function<QString(int)>& text, int start, const QString& what, bool exact) {
  if (count <= 0) return -1;
  if (start < -1 || start >= count) start = -1;
  for (int k = 1; k <= count; ++k) {
    const int i = (start + k) % count;
    const QString t = text(i);
    if (exact ? t.compare(what, Qt::CaseInsensitive) == 0 : t.startsWith(what, Qt::CaseInsensitive)) return i;
  }
  return -1;
}

int ListDirectory(const QString& pattern, UINT attrs, const std::function<int(const QString&)>& add) {
  WIN32_FIND_DATAA data{};
  const std::string p = win::WideToAnsi(FromQString(pattern));
  HANDLE find = FindFirstFileA(p.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND ? LB_ERR : LB_ERRSPACE;
  int last = LB_ERR;
  do {
    const bool folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (folder && !(attrs & DDL_DIRECTORY)) continue;
    if (!folder && (attrs & DDL_EXCLUSIVE)) continue;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) && !(attrs & DDL_HIDDEN)) continue;
    QString name = ToQString(win::AnsiToWide(data.cFileName));
    if (folder) {
      if (name == QLatin1String(".")) continue;
      name = QLatin1Char('[') + name + QLatin1Char(']');
    }
    const int at = add(name);
    if (at < 0) {
      FindClose(find);
      return LB_ERRSPACE;
    }
    last = at;
  } while (FindNextFileA(find, &data));
  FindClose(find);
  return last;
}

void CopyToClipboard(const QString& text) {
  if (!OpenClipboard(nullptr)) return;
  EmptyClipboard();
  const std::u16string t = FromQString(text);
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (t.size() + 1) * sizeof(char16_t));
  if (h) {
    auto* p = static_cast<char16_t*>(GlobalLock(h));
    std::copy(t.begin(), t.end(), p);
    p[t.size()] = 0;
    GlobalUnlock(h);
    if (!SetClipboardData(CF_UNICODETEXT, h)) GlobalFree(h);
  }
  CloseClipboard();
}

QString PasteFromClipboard() {
  QString out;
  if (!OpenClipboard(nullptr)) return out;
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
    if (auto* p = static_cast<const char16_t*>(GlobalLock(h))) {
      out = QString::fromUtf16(p);
      GlobalUnlock(h);
    }
  }
  CloseClipboard();
  return out;
}

}  // namespace zelora::mfc
