// Window classes: registration, the classes the platform predefines and class information.
#include <algorithm>
#include <cstring>

#include "WindowClass.h"
#include "UserCommon.h"
#include "Window.h"
#include "win/menus.h"
#include "win/text.h"

using namespace zelora::win;
using namespace zelora::win::user;

namespace {

// Classes the platform predefines; a window of one of them can be created without registering it.
const char16_t* const kSystemClasses[] = {u"Button", u"Edit", u"Static", u"ListBox", u"ComboBox", u"ComboLBox",
                                          u"ScrollBar", u"#32770", u"#32768", u"RichEdit20A", u"RichEdit20W",
                                          u"msctls_progress32", u"msctls_trackbar32", u"SysListView32",
                                          u"SysTreeView32", u"SysTabControl32", u"ToolbarWindow32",
                                          u"msctls_statusbar32", u"ReBarWindow32", u"tooltips_class32"};

LRESULT CALLBACK SystemClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// A pop-up menu's window keeps the menu it was made for and names it to whoever asks.
LRESULT CALLBACK MenuWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE && lParam) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams));
  }
  if (msg == MN_GETHMENU) return static_cast<LRESULT>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

namespace zelora::win::user {

std::u16string ClassKey(const char16_t* name) {
  if (IS_INTRESOURCE(name)) return u"#" + AnsiToWide(std::to_string(reinterpret_cast<uintptr_t>(name)));
  return name ? std::u16string(name) : std::u16string();
}

std::u16string ClassKey(const char* name) {
  if (IS_INTRESOURCE(name)) return u"#" + AnsiToWide(std::to_string(reinterpret_cast<uintptr_t>(name)));
  return FromAnsi(name);
}

std::shared_ptr<WindowClassInfo> FindClass(const std::u16string& key) {
  WindowTable& r = WindowTable::The();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  for (auto& c : r.classes) {
    if (EqualNoCase(c->name, key)) return c;
    if (key.size() > 1 && key[0] == u'#' && u"#" + AnsiToWide(std::to_string(c->atom)) == key) return c;
  }
  for (const char16_t* sys : kSystemClasses) {
    if (EqualNoCase(sys, key)) {
      auto c = std::make_shared<WindowClassInfo>();
      c->name = sys;
      c->proc = EqualNoCase(sys, u"#32768") ? MenuWindowProc : SystemClassProc;
      c->unicode = true;
      c->atom = r.nextAtom++;
      c->style = CS_GLOBALCLASS;
      r.classes.push_back(c);
      return c;
    }
  }
  return nullptr;
}

}  // namespace zelora::win::user

namespace {

ATOM AddClass(std::shared_ptr<WindowClassInfo> c) {
  if (!c->proc || c->name.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WindowTable& r = WindowTable::The();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  for (auto& existing : r.classes) {
    if (EqualNoCase(existing->name, c->name)) {
      SetLastError(ERROR_CLASS_ALREADY_EXISTS);
      return 0;
    }
  }
  c->atom = r.nextAtom++;
  r.classes.push_back(c);
  return c->atom;
}

template <class WC>
std::shared_ptr<WindowClassInfo> ClassFrom(const WC& wc, bool unicode) {
  auto c = std::make_shared<WindowClassInfo>();
  c->name = ClassKey(wc.lpszClassName);
  c->style = wc.style;
  c->proc = wc.lpfnWndProc;
  c->clsExtra = std::max(0, wc.cbClsExtra);
  c->wndExtra = std::max(0, wc.cbWndExtra);
  c->instance = wc.hInstance;
  c->icon = wc.hIcon;
  c->cursor = wc.hCursor;
  c->background = wc.hbrBackground;
  if (wc.lpszMenuName && !IS_INTRESOURCE(wc.lpszMenuName)) c->menuName = ClassKey(wc.lpszMenuName);
  c->unicode = unicode;
  return c;
}

template <class WC>
void FillClass(const WindowClassInfo& c, WC* out, std::string* ansiName) {
  std::memset(out, 0, sizeof *out);
  out->style = c.style;
  out->lpfnWndProc = c.proc;
  out->cbClsExtra = c.clsExtra;
  out->cbWndExtra = c.wndExtra;
  out->hInstance = c.instance;
  out->hIcon = c.icon;
  out->hCursor = c.cursor;
  out->hbrBackground = c.background;
  (void)ansiName;
}

}  // namespace

ATOM RegisterClassA(const WNDCLASSA* wc) {
  if (!wc) return SetLastError(ERROR_INVALID_PARAMETER), 0;
  return AddClass(ClassFrom(*wc, /*unicode=*/false));
}
ATOM RegisterClassW(const WNDCLASSW* wc) {
  if (!wc) return SetLastError(ERROR_INVALID_PARAMETER), 0;
  return AddClass(ClassFrom(*wc, /*unicode=*/true));
}
ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
  if (!wc) return SetLastError(ERROR_INVALID_PARAMETER), 0;
  auto c = ClassFrom(*wc, /*unicode=*/false);
  c->iconSmall = wc->hIconSm;
  return AddClass(c);
}
ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
  if (!wc) return SetLastError(ERROR_INVALID_PARAMETER), 0;
  auto c = ClassFrom(*wc, /*unicode=*/true);
  c->iconSmall = wc->hIconSm;
  return AddClass(c);
}

namespace {
BOOL Unregister(const std::u16string& key) {
  WindowTable& r = WindowTable::The();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  for (auto it = r.classes.begin(); it != r.classes.end(); ++it) {
    if (EqualNoCase((*it)->name, key)) {
      if ((*it)->windows > 0) return SetLastError(ERROR_CLASS_HAS_WINDOWS), FALSE;
      r.classes.erase(it);
      return TRUE;
    }
  }
  SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
  return FALSE;
}

std::shared_ptr<WindowClassInfo> RegisteredClass(const std::u16string& key) {
  WindowTable& r = WindowTable::The();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  for (auto& c : r.classes) {
    if (EqualNoCase(c->name, key)) return c;
  }
  return nullptr;
}
}  // namespace

BOOL UnregisterClassA(LPCSTR name, HINSTANCE) { return Unregister(ClassKey(name)); }
BOOL UnregisterClassW(LPCWSTR name, HINSTANCE) { return Unregister(ClassKey(name)); }

BOOL GetClassInfoA(HINSTANCE, LPCSTR name, LPWNDCLASSA out) {
  auto c = RegisteredClass(ClassKey(name));
  if (!c || !out) return SetLastError(ERROR_CLASS_DOES_NOT_EXIST), FALSE;
  FillClass(*c, out, nullptr);
  out->lpszClassName = name;
  return TRUE;
}

BOOL GetClassInfoW(HINSTANCE, LPCWSTR name, LPWNDCLASSW out) {
  auto c = RegisteredClass(ClassKey(name));
  if (!c || !out) return SetLastError(ERROR_CLASS_DOES_NOT_EXIST), FALSE;
  FillClass(*c, out, nullptr);
  out->lpszClassName = name;
  return TRUE;
}
