// Accelerator tables of the process and their translation of key messages into commands.
#include <mutex>
#include <unordered_map>

#include "UserCommon.h"
#include "Window.h"
#include "win/keys.h"
#include "win/menus.h"

using namespace zelora::win::user;

namespace {

struct AccelTable {
  std::mutex mutex;
  std::unordered_map<uintptr_t, std::vector<ACCEL>> tables;
  uintptr_t next = 0x20000;
};

AccelTable& Tables() {
  static AccelTable* t = new AccelTable;  // used until the process ends
  return *t;
}

HACCEL CreateAccelTable(LPACCEL entries, int count) {
  if (!entries || count <= 0) return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
  auto& t = Tables();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.next += 0x10;
  t.tables.emplace(t.next, std::vector<ACCEL>(entries, entries + count));
  return reinterpret_cast<HACCEL>(t.next);
}

int Copy(HACCEL table, LPACCEL out, int count) {
  auto& t = Tables();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.tables.find(reinterpret_cast<uintptr_t>(table));
  if (it == t.tables.end()) return 0;
  if (!out) return static_cast<int>(it->second.size());
  int n = std::min(count, static_cast<int>(it->second.size()));
  for (int i = 0; i < n; ++i) out[i] = it->second[static_cast<size_t>(i)];
  return n;
}

bool Held(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

int Translate(HWND hwnd, HACCEL table, LPMSG msg) {
  if (!msg || !hwnd) return 0;
  const bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
  const bool character = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
  if (!keyDown && !character) return 0;
  std::vector<ACCEL> entries;
  {
    auto& t = Tables();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.tables.find(reinterpret_cast<uintptr_t>(table));
    if (it == t.tables.end()) return SetLastError(ERROR_INVALID_ACCEL_HANDLE), 0;
    entries = it->second;
  }
  const BYTE mods = static_cast<BYTE>((Held(VK_SHIFT) ? FSHIFT : 0) | (Held(VK_CONTROL) ? FCONTROL : 0) |
                                      (Held(VK_MENU) ? FALT : 0));
  for (const ACCEL& a : entries) {
    if (a.fVirt & FVIRTKEY) {
      if (!keyDown || a.key != msg->wParam) continue;
      if ((a.fVirt & (FSHIFT | FCONTROL | FALT)) != mods) continue;
    } else {
      if (!character || a.key != msg->wParam) continue;
      if ((a.fVirt & FALT) != (mods & FALT)) continue;
    }
    SendMessageW(hwnd, WM_COMMAND, MAKELONG(a.cmd, 1), 0);
    return 1;
  }
  return 0;
}

}  // namespace

HACCEL CreateAcceleratorTableA(LPACCEL entries, int count) { return CreateAccelTable(entries, count); }
HACCEL CreateAcceleratorTableW(LPACCEL entries, int count) { return CreateAccelTable(entries, count); }

BOOL DestroyAcceleratorTable(HACCEL table) {
  auto& t = Tables();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.tables.erase(reinterpret_cast<uintptr_t>(table)) ? TRUE : FALSE;
}

int CopyAcceleratorTableA(HACCEL table, LPACCEL out, int count) { return Copy(table, out, count); }
int CopyAcceleratorTableW(HACCEL table, LPACCEL out, int count) { return Copy(table, out, count); }
int TranslateAcceleratorA(HWND hwnd, HACCEL table, LPMSG msg) { return Translate(hwnd, table, msg); }
int TranslateAcceleratorW(HWND hwnd, HACCEL table, LPMSG msg) { return Translate(hwnd, table, msg); }
