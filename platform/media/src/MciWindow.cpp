// The MCI window class "MCIWndClass" over MciDevice (see media/mci.h).
#include <string>

#include "MciDevice.h"
#include "media/mci.h"
#include "win/text.h"

namespace {

using zelora::media::MciDevice;

MciDevice* DeviceOf(HWND hwnd) { return reinterpret_cast<MciDevice*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

template <typename Char>
void CopyMode(int mode, Char* buffer, WPARAM length) {
  if (!buffer || length == 0) return;
  const char* text = MciDevice::ModeText(mode);
  size_t i = 0;
  for (; text[i] && i + 1 < length; ++i) buffer[i] = static_cast<Char>(text[i]);
  buffer[i] = 0;
}

LRESULT CALLBACK MciWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  MciDevice* device = DeviceOf(hwnd);
  switch (msg) {
    case WM_CREATE:
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new MciDevice));
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      delete device;
      break;
    default:
      break;
  }
  if (!device) return DefWindowProcW(hwnd, msg, wParam, lParam);
  switch (msg) {
    case MCIWNDM_OPENA:
    case MCIWNDM_OPENW: {
      if (!lParam) return MCIERR_FILENAME_REQUIRED;
      const std::u16string file = msg == MCIWNDM_OPENW ? std::u16string(reinterpret_cast<LPCWSTR>(lParam))
                                                       : zelora::win::AnsiToWide(reinterpret_cast<LPCSTR>(lParam));
      return device->Open(file);
    }
    case MCI_SEEK:
      if (lParam != MCIWND_START) return MCIERR_OUTOFRANGE;
      return device->SeekToStart();
    case MCI_PLAY:
      return device->Play(false);
    case MCI_STOP:
      return device->Stop();
    case MCI_CLOSE:
      device->Close();
      return 0;
    case MCIWNDM_GETMODEA:
    case MCIWNDM_GETMODEW: {
      const int mode = device->Mode();
      if (msg == MCIWNDM_GETMODEA) {
        CopyMode(mode, reinterpret_cast<LPSTR>(lParam), wParam);
      } else {
        CopyMode(mode, reinterpret_cast<LPWSTR>(lParam), wParam);
      }
      return mode;
    }
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

BOOL MCIWndRegisterClass() {
  WNDCLASSW existing{};
  if (GetClassInfoW(nullptr, MCIWND_WINDOW_CLASSW, &existing)) return existing.lpfnWndProc == MciWndProc;
  WNDCLASSW wc{};
  wc.lpfnWndProc = MciWndProc;
  wc.lpszClassName = MCIWND_WINDOW_CLASSW;
  return RegisterClassW(&wc) != 0 || GetClassInfoW(nullptr, MCIWND_WINDOW_CLASSW, &existing);
}

HWND MCIWndCreateW(HWND parent, HINSTANCE instance, DWORD style, LPCWSTR file) {
  if (!MCIWndRegisterClass()) return nullptr;
  // The low word holds the MCI window's own styles; only the window styles go to the window.
  DWORD windowStyle = style & 0xFFFF0000u;
  if (!(windowStyle & (WS_CHILD | WS_POPUP))) windowStyle |= parent ? WS_CHILD : WS_POPUP;
  HWND hwnd = CreateWindowExW(0, MCIWND_WINDOW_CLASSW, u"", windowStyle, 0, 0, 0, 0, parent, nullptr, instance,
                              nullptr);
  if (hwnd && file && *file && lstrcmpiW(file, u"sequencer") != 0) MCIWndOpen(hwnd, file, 0);
  return hwnd;
}

HWND MCIWndCreateA(HWND parent, HINSTANCE instance, DWORD style, LPCSTR file) {
  const std::u16string wide = file ? zelora::win::AnsiToWide(file) : std::u16string();
  return MCIWndCreateW(parent, instance, style, file ? wide.c_str() : nullptr);
}
