// The station's input state: the foreground and focus, the asynchronous key states, the cursor position and
// the clipboard.
#include "UserStation.h"
#include "UserStationLayout.h"
#include "UserCommon.h"

namespace zelora::win::user {

ForegroundInfo UserStation::Foreground() {
  Lock lock(*this);
  const ForegroundRecord& f = shared_->foreground;
  ForegroundInfo i;
  if (!f.hwnd) return i;
  uint32_t slot;
  uint16_t gen;
  if (!DecodeHwnd(f.hwnd, &slot, &gen)) return i;
  const WindowRecord& w = shared_->windows[slot];
  if (!w.inUse || w.gen != gen) return i;
  const ProcessRecord& p = shared_->processes[w.process % kMaxProcesses];
  if (!p.inUse || p.pid != w.pid || !ProcessAliveCached(p.pid, p.startTime)) return i;
  i.hwnd = MakeHwnd(f.hwnd);
  i.pid = f.pid;
  i.tid = f.tid;
  i.active = MakeHwnd(f.active);
  i.focus = MakeHwnd(f.focus);
  i.caret = MakeHwnd(f.caret);
  i.caretRect = f.caretRect;
  return i;
}

void UserStation::SetForeground(const ForegroundInfo& info) {
  Lock lock(*this);
  ForegroundRecord& f = shared_->foreground;
  f.hwnd = HandleValue(info.hwnd);
  f.pid = info.pid;
  f.tid = info.tid;
  f.active = HandleValue(info.active);
  f.focus = HandleValue(info.focus);
  f.caret = HandleValue(info.caret);
  f.caretRect = info.caretRect;
}

void UserStation::UpdateForegroundThread(pid_t tid, HWND active, HWND focus, HWND caret, const RECT* caretRect) {
  Lock lock(*this);
  ForegroundRecord& f = shared_->foreground;
  if (f.pid != CurrentPid() || f.tid != tid) return;
  f.active = HandleValue(active);
  f.focus = HandleValue(focus);
  f.caret = HandleValue(caret);
  if (caretRect) f.caretRect = *caretRect;
}

void UserStation::SetAsyncKey(BYTE vk, bool down) {
  shared_->asyncKeys[vk].store(down ? 0x80 : 0, std::memory_order_relaxed);
}

bool UserStation::AsyncKeyDown(BYTE vk) { return shared_->asyncKeys[vk].load(std::memory_order_relaxed) & 0x80; }

POINT UserStation::CursorPos() {
  Lock lock(*this);
  return shared_->cursor;
}

void UserStation::SetCursorPos(POINT p) {
  Lock lock(*this);
  shared_->cursor = p;
}

void UserStation::BumpEventGeneration() { shared_->eventGen.fetch_add(1, std::memory_order_acq_rel); }
uint64_t UserStation::EventGeneration() const { return shared_->eventGen.load(std::memory_order_acquire); }

void UserStation::WithClipboard(const std::function<void(ClipboardState&)>& fn) {
  Lock lock(*this);
  ClipboardRecord& c = shared_->clipboard;
  if (c.openPid && !ProcessAlive(c.openPid, c.openStart)) {
    c.openPid = 0;
    c.openTid = 0;
    c.openHwnd = 0;
  }
  ClipboardState s;
  s.openPid = c.openPid;
  s.openTid = c.openTid;
  s.openHwnd = MakeHwnd(c.openHwnd);
  s.owner = MakeHwnd(c.owner);
  s.sequence = c.sequence;
  s.formats = c.formats;
  fn(s);
  if (s.openPid != c.openPid) c.openStart = s.openPid ? ProcessStartTime(s.openPid) : 0;
  c.openPid = s.openPid;
  c.openTid = s.openTid;
  c.openHwnd = HandleValue(s.openHwnd);
  c.owner = HandleValue(s.owner);
  c.sequence = s.sequence;
  c.formats = s.formats;
}

}  // namespace zelora::win::user
