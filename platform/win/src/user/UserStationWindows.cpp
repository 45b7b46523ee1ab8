// The station's window table: allocating, updating and freeing window slots, looking windows up and listing
// them by level and kind, the z-order, and the registered window messages.
#include "UserStation.h"
#include "UserStationLayout.h"
#include "UserCommon.h"

namespace zelora::win::user {

HWND UserStation::AllocWindow(const WindowInfo& info) {
  if (!RegisterProcess()) return nullptr;
  Lock lock(*this);
  shared_->windowHigh = WindowHighLocked();
  uint32_t slot = kMaxWindows;
  for (uint32_t i = 0; i < shared_->windowHigh; ++i) {
    if (!shared_->windows[i].inUse) {
      slot = i;
      break;
    }
  }
  if (slot == kMaxWindows) {
    if (shared_->windowHigh >= kMaxWindows) {
      ReapDeadLocked();
      for (uint32_t i = 0; i < shared_->windowHigh; ++i) {
        if (!shared_->windows[i].inUse) {
          slot = i;
          break;
        }
      }
      if (slot == kMaxWindows) return nullptr;
    } else {
      slot = shared_->windowHigh++;
    }
  }
  WindowRecord& w = shared_->windows[slot];
  uint16_t gen = static_cast<uint16_t>(w.gen + 1);
  if (gen == 0 || gen > 0x7FFF) gen = 1;  // handles stay positive 32-bit values
  w.gen = gen;
  w.pid = info.pid;
  w.tid = info.tid;
  w.process = static_cast<uint32_t>(processSlot_);
  w.parent = HandleValue(info.parent);
  w.owner = HandleValue(info.owner);
  w.style = info.style;
  w.exStyle = info.exStyle;
  w.id = info.id;
  w.messageOnly = info.messageOnly;
  w.serial = shared_->serial++;
  w.zorder = w.serial;
  SetName(w.cls, &w.classLen, info.className, kNameChars);
  SetName(w.title, &w.titleLen, info.title, kNameChars);
  w.titleFull = info.titleLength;
  w.screen = info.screen;
  w.client = info.client;
  w.inUse = 1;
  own_->windows[slot] = w;
  return MakeHwnd(EncodeHwnd(slot, gen));
}

void UserStation::UpdateWindow(const WindowInfo& info) {
  uint32_t slot;
  uint16_t gen;
  if (!DecodeHwnd(HandleValue(info.hwnd), &slot, &gen)) return;
  Lock lock(*this);
  WindowRecord& w = shared_->windows[slot];
  if (!w.inUse || w.gen != gen) return;
  w.parent = HandleValue(info.parent);
  w.owner = HandleValue(info.owner);
  w.style = info.style;
  w.exStyle = info.exStyle;
  w.id = info.id;
  SetName(w.title, &w.titleLen, info.title, kNameChars);
  w.titleFull = info.titleLength;
  w.screen = info.screen;
  w.client = info.client;
  if (auto own = own_->windows.find(slot); own != own_->windows.end()) own->second = w;
}

void UserStation::FreeWindow(HWND hwnd) {
  uint32_t slot;
  uint16_t gen;
  if (!DecodeHwnd(HandleValue(hwnd), &slot, &gen)) return;
  Lock lock(*this);
  WindowRecord& w = shared_->windows[slot];
  if (w.inUse && w.gen == gen) w.inUse = 0;
  if (auto own = own_->windows.find(slot); own != own_->windows.end() && own->second.gen == gen) own_->windows.erase(own);
  if (shared_->foreground.hwnd == HandleValue(hwnd)) shared_->foreground = ForegroundRecord{};
}

namespace {
WindowInfo ToInfo(const WindowRecord& w, uint32_t slot) {
  WindowInfo i;
  i.hwnd = MakeHwnd(EncodeHwnd(slot, w.gen));
  i.pid = w.pid;
  i.tid = w.tid;
  i.parent = MakeHwnd(w.parent);
  i.owner = MakeHwnd(w.owner);
  i.style = w.style;
  i.exStyle = w.exStyle;
  i.id = static_cast<LONG_PTR>(w.id);
  i.messageOnly = w.messageOnly != 0;
  i.serial = w.serial;
  i.zorder = w.zorder;
  i.className.assign(w.cls, std::min<uint32_t>(w.classLen, kNameChars - 1));
  i.title.assign(w.title, std::min<uint32_t>(w.titleLen, kNameChars - 1));
  i.titleLength = w.titleFull;
  i.screen = w.screen;
  i.client = w.client;
  return i;
}
}  // namespace


bool UserStation::LookupWindow(HWND hwnd, WindowInfo* out) {
  uint32_t slot;
  uint16_t gen;
  if (!DecodeHwnd(HandleValue(hwnd), &slot, &gen)) return false;
  uint64_t startTime;
  pid_t pid;
  {
    Lock lock(*this);
    const WindowRecord& w = shared_->windows[slot];
    if (!w.inUse || w.gen != gen) return false;
    if (out) *out = ToInfo(w, slot);
    pid = w.pid;
    startTime = shared_->processes[w.process % kMaxProcesses].startTime;
  }
  // A window of a process that died is gone, even before anybody reaped its entry.
  return pid == CurrentPid() || ProcessAliveCached(pid, startTime);
}

bool UserStation::IsValidWindow(HWND hwnd) { return LookupWindow(hwnd, nullptr); }

std::vector<WindowInfo> UserStation::Windows(WindowLevel level, WindowKind kind) {
  std::vector<WindowInfo> out;
  {
    Lock lock(*this);
    ReapDeadLocked();
    for (uint32_t i = 0; i < WindowHighLocked(); ++i) {
      const WindowRecord& w = shared_->windows[i];
      if (!w.inUse) continue;
      if (level == WindowLevel::kTopLevel && w.parent != 0) continue;
      if ((w.messageOnly != 0) != (kind == WindowKind::kMessageOnly)) continue;
      out.push_back(ToInfo(w, i));
    }
  }
  std::sort(out.begin(), out.end(), [](const WindowInfo& a, const WindowInfo& b) {
    return a.zorder != b.zorder ? a.zorder > b.zorder : a.serial > b.serial;
  });
  return out;
}

void UserStation::BringToTop(HWND hwnd) {
  uint32_t slot;
  uint16_t gen;
  if (!DecodeHwnd(HandleValue(hwnd), &slot, &gen)) return;
  Lock lock(*this);
  WindowRecord& w = shared_->windows[slot];
  if (w.inUse && w.gen == gen) w.zorder = shared_->serial++;
  if (auto own = own_->windows.find(slot); own != own_->windows.end() && own->second.gen == gen) {
    own->second.zorder = w.zorder;
  }
}

UINT UserStation::RegisterMessage(std::u16string_view name) {
  Lock lock(*this);
  const size_t n = std::min<size_t>(name.size(), kNameChars - 2);
  std::u16string_view key = name.substr(0, n);
  for (uint32_t i = 0; i < shared_->atomCount && i < kMaxAtoms; ++i) {
    const AtomRecord& a = shared_->atoms[i];
    if (EqualNoCase(std::u16string_view(a.name, std::min<size_t>(a.len, kNameChars - 2)), key)) {
      own_->atoms[i] = a;
      return 0xC000 + i;
    }
  }
  if (shared_->atomCount >= kMaxAtoms) return 0;
  AtomRecord& a = shared_->atoms[shared_->atomCount];
  std::memcpy(a.name, key.data(), n * sizeof(char16_t));
  a.name[n] = 0;
  a.len = static_cast<uint16_t>(n);
  own_->atoms[shared_->atomCount] = a;
  return 0xC000 + shared_->atomCount++;
}

}  // namespace zelora::win::user
