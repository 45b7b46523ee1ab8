#include "TovHookLink.h"

#include "win/module.h"
#include "win/user.h"

CTovHookLink& CTovHookLink::The() {
  static CTovHookLink link;
  return link;
}

bool CTovHookLink::Load() {
  if (record_) return true;
  module_ = LoadLibraryW(u"tov\\tovhook.dll");
  if (!module_) return false;
  using InstallHookProc = BOOL (*)(HWND, UINT, UINT, UINT);
  auto install = reinterpret_cast<InstallHookProc>(GetProcAddress(module_, "InstallHook"));
  auto record = reinterpret_cast<TovSharedRecord**>(GetProcAddress(module_, "shared"));
  auto zel = reinterpret_cast<std::int32_t**>(GetProcAddress(module_, "nZEL"));
  auto wide = reinterpret_cast<char16_t**>(GetProcAddress(module_, "sharedText"));
  auto mutex = reinterpret_cast<HANDLE*>(GetProcAddress(module_, "theMutex"));
  if (!install || !record || !*record || !zel || !*zel || !wide || !*wide || !mutex) return false;
  record_ = *record;
  wideText_ = *wide;
  zel_ = *zel;
  mutex_ = mutex;
  install_ = install;
  return true;
}

void CTovHookLink::SetForTesting(TovSharedRecord* record, std::int32_t* zelCount, HANDLE* mutex,
                                 InstallFn install, char16_t* wideText) {
  record_ = record;
  wideText_ = wideText;
  zel_ = zelCount;
  mutex_ = mutex;
  install_ = std::move(install);
}

bool CTovHookLink::MayRequest(HWND window) const {
  if (!record_ || !window || !IsWindow(window)) return false;
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid == 0) return false;
  for (int i = 1; i < TovSharedRecord::kSlots; ++i)
    if (record_->pidSlot[i] == pid) return true;
  return false;
}
