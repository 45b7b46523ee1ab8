// Helpers of the reading program's tests: the browser's settings in the station's registry, a shared record
// of the test's own, and the recorded speech calls.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "SharedSection.h"
#include "TovHookLink.h"
#include "TovResources.h"
#include "testsupport/FakeVekpch.h"
#include "testsupport/Support.h"
#include "win/process.h"
#include "win/registry.h"
#include "win/sync.h"
#include "win/text.h"
#include "win/user.h"

namespace tovtest {

inline void SetDword(const char* section, const char* name, DWORD value) {
  const std::u16string key = zelora::win::Utf8ToWide(std::string("Software\\Orv\\Zelora 3.04\\Settings\\") + section);
  HKEY h = nullptr;
  RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr);
  const std::u16string n = zelora::win::Utf8ToWide(name);
  RegSetValueExW(h, n.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(h);
}

inline void SetString(const char* name, const std::string& value) {
  HKEY h = nullptr;
  RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Orv\\Zelora 3.04\\Settings\\STRING", 0, nullptr, 0,
                  KEY_ALL_ACCESS, nullptr, &h, nullptr);
  const std::u16string n = zelora::win::Utf8ToWide(name), v = zelora::win::Utf8ToWide(value);
  RegSetValueExW(h, n.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                 static_cast<DWORD>((v.size() + 1) * 2));
  RegCloseKey(h);
}

inline void DeleteSetting(const char* section, const char* name) {
  const std::u16string key = zelora::win::Utf8ToWide(std::string("Software\\Orv\\Zelora 3.04\\Settings\\") + section);
  HKEY h = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_ALL_ACCESS, &h) != 0) return;
  const std::u16string n = zelora::win::Utf8ToWide(name);
  RegDeleteValueW(h, n.c_str());
  RegCloseKey(h);
}

// A shared record, browser count and mutex of the test's own, installed in the hook link.
struct FakeHook {
  std::unique_ptr<TovSharedRecord> record = std::make_unique<TovSharedRecord>();
  std::unique_ptr<char16_t[]> wide = std::make_unique<char16_t[]>(TovHookSection::kTextChars);
  std::int32_t zel = 0;
  HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
  std::vector<std::string> installs;

  FakeHook() {
    std::memset(record.get(), 0, sizeof *record);
    CTovHookLink::The().SetForTesting(
        record.get(), &zel, &mutex,
        [this](HWND w, UINT i, UINT, UINT) {
          installs.push_back(std::string(w ? "window" : "none") + " " + std::to_string(i));
          return TRUE;
        },
        wide.get());
  }
  ~FakeHook() {
    CTovHookLink::The().SetForTesting(nullptr, nullptr, nullptr, nullptr);
    CloseHandle(mutex);
  }
  void Put(const std::string& text, int code, int interrupt = 1) {
    std::memcpy(record->szText, text.c_str(), text.size() + 1);
    record->nEventCode = code;
    record->bInterrupt = static_cast<std::uint8_t>(interrupt);
  }
  // Gives this process a hook slot (so requests may go to its windows).
  void HoldSlot() { record->pidSlot[5] = GetCurrentProcessId(); }
};

// A plain top-level window of this process, of its own class, that requests and notices can be posted to.
inline HWND MakeWindow(const char16_t* windowClass, const char16_t* title) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = windowClass;
  RegisterClassW(&wc);
  return CreateWindowExW(0, windowClass, title, WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

// The numbered texts of the built tovres.
inline void LoadTexts() { CTovResources::The().Load(zelora::test::ProgramDir() + "/tov/"); }

}  // namespace tovtest
