// Window procedures: the default procedure, and calls between the two character sets.
#include <algorithm>

#include "WindowProcedure.h"
#include "HookTable.h"
#include "UserCommon.h"
#include "Window.h"
#include "win/text.h"

using namespace zelora::win;
using namespace zelora::win::user;

namespace zelora::win::user {

LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode) {
  switch (msg) {
    case WM_NCCREATE: {
      auto w = FindLocalWindow(hwnd);
      if (w && lParam) {
        std::u16string text;
        if (unicode) {
          auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
          if (cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) text = cs->lpszName;
        } else {
          auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
          if (cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) text = AnsiToWide(cs->lpszName);
        }
        {
          WindowTable& r = WindowTable::The();
          std::lock_guard<std::recursive_mutex> lock(r.mutex);
          w->text = std::move(text);
        }
        PublishWindow(*w);
      }
      return TRUE;
    }
    case WM_SETTEXT: {
      auto w = FindLocalWindow(hwnd);
      if (!w) return FALSE;
      std::u16string text = unicode ? FromWide(reinterpret_cast<const char16_t*>(lParam))
                                    : FromAnsi(reinterpret_cast<const char*>(lParam));
      bool changed;
      {
        WindowTable& r = WindowTable::The();
        std::lock_guard<std::recursive_mutex> lock(r.mutex);
        changed = w->text != text;
        w->text = std::move(text);
      }
      PublishWindow(*w);
      if (changed) RaiseEvent(EVENT_OBJECT_NAMECHANGE, hwnd, OBJID_WINDOW, CHILDID_SELF);
      return TRUE;
    }
    case WM_GETTEXT: {
      auto w = FindLocalWindow(hwnd);
      if (!w || !lParam || wParam == 0) return 0;
      std::u16string text;
      {
        WindowTable& r = WindowTable::The();
        std::lock_guard<std::recursive_mutex> lock(r.mutex);
        text = w->text;
      }
      int size = static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFF));
      return unicode ? CopyOut(text, reinterpret_cast<LPWSTR>(lParam), size)
                     : CopyOut(text, reinterpret_cast<LPSTR>(lParam), size);
    }
    case WM_GETTEXTLENGTH: {
      auto w = FindLocalWindow(hwnd);
      if (!w) return 0;
      WindowTable& r = WindowTable::The();
      std::lock_guard<std::recursive_mutex> lock(r.mutex);
      return unicode ? static_cast<LRESULT>(w->text.size()) : static_cast<LRESULT>(WideToAnsi(w->text).size());
    }
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && !IsIconic(hwnd)) {
        HWND focus = GetFocus();
        if (!focus || !IsWithin(focus, hwnd)) SetFocus(hwnd);
      }
      return 0;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == 0xF060) SendMessageW(hwnd, WM_CLOSE, 0, 0);  // SC_CLOSE
      return 0;
    case WM_QUERYENDSESSION:
    case WM_NCACTIVATE:
      return TRUE;
    case WM_MOUSEACTIVATE:
      return 1;  // MA_ACTIVATE
    default:
      return 0;
  }
}

LRESULT CallProc(WNDPROC proc, bool procUnicode, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                 bool callerUnicode) {
  if (!proc) return 0;
  if (procUnicode == callerUnicode) return proc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_SETTEXT: {
      if (!lParam) return proc(hwnd, msg, wParam, lParam);
      if (callerUnicode) {
        std::string a = WideToAnsi(reinterpret_cast<const char16_t*>(lParam));
        return proc(hwnd, msg, wParam, reinterpret_cast<LPARAM>(a.c_str()));
      }
      std::u16string u = AnsiToWide(reinterpret_cast<const char*>(lParam));
      return proc(hwnd, msg, wParam, reinterpret_cast<LPARAM>(u.c_str()));
    }
    case WM_GETTEXT: {
      if (!lParam || wParam == 0) return proc(hwnd, msg, wParam, lParam);
      const size_t cap = std::min<WPARAM>(wParam, 1u << 24);
      if (callerUnicode) {
        std::string buf(cap * 2 + 1, '\0');
        LRESULT n = proc(hwnd, msg, buf.size(), reinterpret_cast<LPARAM>(buf.data()));
        buf.resize(static_cast<size_t>(std::clamp<LRESULT>(n, 0, static_cast<LRESULT>(buf.size()))));
        return CopyOut(AnsiToWide(buf), reinterpret_cast<LPWSTR>(lParam), static_cast<int>(cap));
      }
      std::u16string buf(cap + 1, u'\0');
      LRESULT n = proc(hwnd, msg, buf.size(), reinterpret_cast<LPARAM>(buf.data()));
      buf.resize(static_cast<size_t>(std::clamp<LRESULT>(n, 0, static_cast<LRESULT>(buf.size()))));
      return CopyOut(buf, reinterpret_cast<LPSTR>(lParam), static_cast<int>(cap));
    }
    case WM_NCCREATE:
    case WM_CREATE: {
      if (!lParam) return proc(hwnd, msg, wParam, lParam);
      if (callerUnicode) {
        auto* in = reinterpret_cast<CREATESTRUCTW*>(lParam);
        std::string name = in->lpszName && !IS_INTRESOURCE(in->lpszName) ? WideToAnsi(in->lpszName) : "";
        std::string cls = in->lpszClass && !IS_INTRESOURCE(in->lpszClass) ? WideToAnsi(in->lpszClass) : "";
        CREATESTRUCTA a{in->lpCreateParams, in->hInstance, in->hMenu, in->hwndParent, in->cy, in->cx, in->y, in->x,
                        in->style,
                        IS_INTRESOURCE(in->lpszName) ? reinterpret_cast<LPCSTR>(in->lpszName) : name.c_str(),
                        IS_INTRESOURCE(in->lpszClass) ? reinterpret_cast<LPCSTR>(in->lpszClass) : cls.c_str(),
                        in->dwExStyle};
        return proc(hwnd, msg, wParam, reinterpret_cast<LPARAM>(&a));
      }
      auto* in = reinterpret_cast<CREATESTRUCTA*>(lParam);
      std::u16string name = in->lpszName && !IS_INTRESOURCE(in->lpszName) ? AnsiToWide(in->lpszName) : u"";
      std::u16string cls = in->lpszClass && !IS_INTRESOURCE(in->lpszClass) ? AnsiToWide(in->lpszClass) : u"";
      CREATESTRUCTW u{in->lpCreateParams, in->hInstance, in->hMenu, in->hwndParent, in->cy, in->cx, in->y, in->x,
                      in->style,
                      IS_INTRESOURCE(in->lpszName) ? reinterpret_cast<LPCWSTR>(in->lpszName) : name.c_str(),
                      IS_INTRESOURCE(in->lpszClass) ? reinterpret_cast<LPCWSTR>(in->lpszClass) : cls.c_str(),
                      in->dwExStyle};
      return proc(hwnd, msg, wParam, reinterpret_cast<LPARAM>(&u));
    }
    case WM_CHAR:
    case WM_SYSCHAR: {
      if (callerUnicode) {
        char16_t c = static_cast<char16_t>(wParam);
        std::string a = WideToAnsi(std::u16string_view(&c, 1));
        return proc(hwnd, msg, a.empty() ? 0 : static_cast<unsigned char>(a[0]), lParam);
      }
      char c = static_cast<char>(wParam);
      std::u16string u = AnsiToWide(std::string_view(&c, 1));
      return proc(hwnd, msg, u.empty() ? 0 : u[0], lParam);
    }
    default:
      return proc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace zelora::win::user

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefProc(hwnd, msg, wParam, lParam, false);
}
LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefProc(hwnd, msg, wParam, lParam, true);
}
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}
LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}
