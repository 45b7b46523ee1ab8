// System metrics, colours, parameters, device capabilities, message boxes and the warning beep: answered by
// the class library's display provider, else by fixed values.
#include <atomic>
#include <cstdio>
#include <algorithm>
#include <cstring>

#include "win/display.h"
#include "win/registry.h"
#include "win/text.h"
#include "zelora/log.h"

using namespace zelora::win;
using namespace zelora::win::user;

namespace {

std::atomic<const DisplayProvider*> gDisplayProvider{nullptr};
std::atomic<bool> gBeep{true};

constexpr int kScreenWidth = 1024, kScreenHeight = 768, kDpi = 96;
constexpr int kFrame = 4, kCaption = 19, kMenu = 19;

int FixedMetric(int index) {
  switch (index) {
    case SM_CXSCREEN: case SM_CXFULLSCREEN: return kScreenWidth;
    case SM_CYSCREEN: return kScreenHeight;
    case SM_CYFULLSCREEN: return kScreenHeight - kCaption;
    case SM_CXVSCROLL: case SM_CYHSCROLL: return 17;
    case SM_CYCAPTION: return kCaption;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;
    case SM_CXICON: case SM_CYICON: return 32;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    case SM_CYMENU: return kMenu;
    case SM_CXFRAME: case SM_CYFRAME: return kFrame;
    case SM_CXEDGE: case SM_CYEDGE: return 2;
    case SM_CXMAXIMIZED: return kScreenWidth + 2 * kFrame;
    case SM_CYMAXIMIZED: return kScreenHeight + 2 * kFrame;
    default: return 0;
  }
}

COLORREF FixedColor(int index) {
  switch (index) {
    case COLOR_WINDOW: case COLOR_HIGHLIGHTTEXT: case COLOR_BTNHIGHLIGHT: case COLOR_CAPTIONTEXT:
      return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT: case COLOR_MENUTEXT: case COLOR_BTNTEXT: case COLOR_INFOTEXT: case COLOR_WINDOWFRAME:
    case COLOR_3DDKSHADOW:
      return RGB(0, 0, 0);
    case COLOR_HIGHLIGHT: case COLOR_ACTIVECAPTION: return RGB(0, 0, 128);
    case COLOR_GRAYTEXT: case COLOR_BTNSHADOW: case COLOR_INACTIVECAPTION: return RGB(128, 128, 128);
    case COLOR_INFOBK: return RGB(255, 255, 225);
    case COLOR_APPWORKSPACE: case COLOR_BACKGROUND: return RGB(128, 128, 128);
    default: return RGB(212, 208, 200);  // faces, menus, borders, scroll bars
  }
}

// A colour the user chose, from HKCU "Control Panel\Colors" as the text "r g b" (three numbers 0 to 255).
bool UserColor(const char* name, COLORREF* color) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Colors", 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  char text[64] = {};
  DWORD type = 0;
  DWORD size = sizeof text - 1;
  const LONG status = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(text), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_SZ) return false;
  text[std::min<DWORD>(size, sizeof text - 1)] = '\0';
  unsigned r = 0, g = 0, b = 0;
  char rest = 0;
  if (std::sscanf(text, "%u %u %u %c", &r, &g, &b, &rest) != 3 || r > 255 || g > 255 || b > 255) return false;
  *color = RGB(r, g, b);
  return true;
}

int FixedDeviceCaps(HDC, int index) {
  switch (index) {
    case LOGPIXELSX: case LOGPIXELSY: return kDpi;
    case HORZRES: return kScreenWidth;
    case VERTRES: return kScreenHeight;
    case BITSPIXEL: return 32;
    default: return 0;
  }
}

// The provider's answer when it knows one, else the fixed value.
template <class Member, class Fixed, class... A>
auto Ask(Member member, Fixed fixed, A... args) {
  if (auto* p = gDisplayProvider.load(); p && p->*member) {
    bool known = false;
    auto v = (p->*member)(args..., &known);
    if (known) return v;
  }
  return fixed(args...);
}

void FixedIconTitleFont(LOGFONTW* font) {
  std::memset(font, 0, sizeof *font);
  font->lfHeight = -(9 * kDpi + 36) / 72;  // 9 points
  font->lfWeight = FW_NORMAL;
  font->lfCharSet = DEFAULT_CHARSET;
  const char16_t face[] = u"Sans Serif";
  std::memcpy(font->lfFaceName, face, sizeof face);
}

bool IconTitleFont(LOGFONTW* font) {
  auto* p = gDisplayProvider.load();
  if (p && p->iconTitleFont && p->iconTitleFont(font)) return true;
  FixedIconTitleFont(font);
  return true;
}

BOOL Parameters(UINT action, UINT param, PVOID data, bool wide) {
  switch (action) {
    case SPI_GETBEEP:
      if (!data) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
      *static_cast<BOOL*>(data) = gBeep.load() ? TRUE : FALSE;
      return TRUE;
    case SPI_SETBEEP:
      gBeep.store(param != 0);
      return TRUE;
    case SPI_GETWORKAREA: {
      if (!data) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
      auto* area = static_cast<RECT*>(data);
      auto* p = gDisplayProvider.load();
      if (!(p && p->workArea && p->workArea(area))) *area = RECT{0, 0, kScreenWidth, kScreenHeight};
      return TRUE;
    }
    case SPI_GETICONTITLELOGFONT: {
      if (!data) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
      LOGFONTW w;
      IconTitleFont(&w);
      if (wide) {
        *static_cast<LOGFONTW*>(data) = w;
        return TRUE;
      }
      auto* a = static_cast<LOGFONTA*>(data);
      std::memcpy(a, &w, offsetof(LOGFONTW, lfFaceName));
      std::string face = WideToAnsi(std::u16string_view(w.lfFaceName));
      std::memset(a->lfFaceName, 0, LF_FACESIZE);
      std::memcpy(a->lfFaceName, face.data(), std::min<size_t>(face.size(), LF_FACESIZE - 1));
      return TRUE;
    }
    default:
      return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  }
}

int ShowMessageBox(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type) {
  if (auto* p = gDisplayProvider.load(); p && p->messageBox) return p->messageBox(owner, text, caption, type);
  zelora::log::Write(WideToUtf8(caption) + ": " + WideToUtf8(text));
  return DefaultMessageBoxButton(type);
}

}  // namespace

namespace zelora::win::user {

void SetDisplayProvider(const DisplayProvider* provider) { gDisplayProvider.store(provider); }

int DefaultMessageBoxButton(UINT type) {
  static const int kButtons[][3] = {{IDOK, IDOK, IDOK},         {IDOK, IDCANCEL, IDCANCEL},
                                    {IDABORT, IDRETRY, IDIGNORE}, {IDYES, IDNO, IDCANCEL},
                                    {IDYES, IDNO, IDNO},         {IDRETRY, IDCANCEL, IDCANCEL}};
  const UINT set = type & MB_TYPEMASK;
  const UINT which = (type & MB_DEFMASK) >> 8;
  if (set > 5) return IDOK;
  return kButtons[set][which > 2 ? 0 : which];
}

}  // namespace zelora::win::user

int GetSystemMetrics(int index) { return Ask(&DisplayProvider::systemMetric, FixedMetric, index); }

DWORD GetSysColor(int index) {
  COLORREF color = 0;
  if (index == COLOR_HIGHLIGHT && UserColor("Hilight", &color)) return color;
  return Ask(&DisplayProvider::sysColor, FixedColor, index);
}

BOOL SystemParametersInfoA(UINT action, UINT param, PVOID data, UINT) { return Parameters(action, param, data, false); }
BOOL SystemParametersInfoW(UINT action, UINT param, PVOID data, UINT) { return Parameters(action, param, data, true); }

int GetDeviceCaps(HDC dc, int index) { return Ask(&DisplayProvider::deviceCaps, FixedDeviceCaps, dc, index); }

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  return ShowMessageBox(owner, AnsiToWide(text ? text : ""), AnsiToWide(caption ? caption : "Error"), type);
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  return ShowMessageBox(owner, text ? std::u16string_view(text) : std::u16string_view(),
                        caption ? std::u16string_view(caption) : std::u16string_view(u"Error"), type);
}

BOOL MessageBeep(UINT type) {
  if (!gBeep.load()) return TRUE;
  if (auto* p = gDisplayProvider.load(); p && p->beep) p->beep(type);
  return TRUE;
}
