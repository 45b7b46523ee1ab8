#include "TovHookLink.h"

#include "win/module.h"
#include "win/user.h"

CTovHookLink& CTovHookLink::The() {
  static CTovHookLink link;
  return link;
}

bool CTovHookLink::Load() {
  if (m_record) return true;
  m_module = LoadLibraryW(u"tov\\tovhook.dll");
  if (!m_module) return false;
  using InstallHookProc = BOOL (*)(HWND, UINT, UINT, UINT);
  auto install = reinterpret_cast<InstallHookProc>(GetProcAddress(m_module, "InstallHook"));
  auto record = reinterpret_cast<TovSharedRecord**>(GetProcAddress(m_module, "shared"));
  auto zel = reinterpret_cast<std::int32_t**>(GetProcAddress(m_module, "nZEL"));
  auto mutex = reinterpret_cast<HANDLE*>(GetProcAddress(m_module, "theMutex"));
  if (!install || !record || !*record || !zel || !*zel || !mutex) return false;
  m_record = *record;
  m_zel = *zel;
  m_mutex = mutex;
  m_install = install;
  return true;
}

void CTovHookLink::SetForTesting(TovSharedRecord* record, std::int32_t* zelCount, HANDLE* mutex,
                                 InstallFn install) {
  m_record = record;
  m_zel = zelCount;
  m_mutex = mutex;
  m_install = std::move(install);
}

bool CTovHookLink::MayRequest(HWND window) const {
  if (!m_record || !window || !IsWindow(window)) return false;
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid == 0) return false;
  for (int i = 1; i < TovSharedRecord::kSlots; ++i)
    if (m_record->pidSlot[i] == pid) return true;
  return false;
}
