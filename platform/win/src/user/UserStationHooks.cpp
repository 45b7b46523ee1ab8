// The station's hook table: adding and removing hooks, the hooks of a thread that ends, and the list every
// process reads with its generation.
#include "UserStation.h"
#include "UserStationLayout.h"
#include "UserCommon.h"

namespace zelora::win::user {

uint32_t UserStation::AddHook(const HookInfo& info) {
  if (!RegisterProcess()) return 0;
  Lock lock(*this);
  const uint32_t slot = FreeHookSlotLocked();
  if (slot < kMaxHooks) {
    HookRecord& h = shared_->hooks[slot];
    std::memset(static_cast<void*>(&h), 0, sizeof h);
    h.id = shared_->nextHookId++;
    if (shared_->nextHookId == 0) shared_->nextHookId = 1;
    h.kind = static_cast<int32_t>(info.kind);
    h.type = info.type;
    h.pid = CurrentPid();
    h.tid = info.tid;
    h.startTime = startTime_;
    h.process = static_cast<uint32_t>(processSlot_);
    h.filterPid = info.filterPid;
    h.filterTid = info.filterTid;
    h.eventMin = info.eventMin;
    h.eventMax = info.eventMax;
    h.flags = info.flags;
    h.offset = info.offset;
    h.fileDev = info.fileDev;
    h.fileIno = info.fileIno;
    h.fileSize = info.fileSize;
    h.fileMtimeNs = info.fileMtimeNs;
    CopyPath(h.module, info.modulePath, kModulePathBytes);
    CopyPath(h.symbol, info.symbol, kSymbolBytes);
    h.inUse = 1;
    own_->hooks[h.id] = h;
    shared_->hookGen.fetch_add(1);
    return h.id;
  }
  return 0;
}

bool UserStation::RemoveHook(uint32_t id, pid_t pid) {
  Lock lock(*this);
  for (uint32_t i = 0; i < HookHighLocked(); ++i) {
    HookRecord& h = shared_->hooks[i];
    if (h.inUse && h.id == id && h.pid == pid) {
      h.inUse = 0;
      if (pid == CurrentPid()) own_->hooks.erase(id);
      LowerHookHighLocked();
      shared_->hookGen.fetch_add(1);
      return true;
    }
  }
  return false;
}

void UserStation::RemoveHooksOfThread(pid_t pid, pid_t tid) {
  Lock lock(*this);
  bool changed = false;
  for (uint32_t i = 0; i < HookHighLocked(); ++i) {
    HookRecord& h = shared_->hooks[i];
    if (h.inUse && h.pid == pid && h.tid == tid) {
      h.inUse = 0;
      if (pid == CurrentPid()) own_->hooks.erase(h.id);
      changed = true;
    }
  }
  if (changed) {
    LowerHookHighLocked();
    shared_->hookGen.fetch_add(1);
  }
}

std::vector<HookInfo> UserStation::Hooks() {
  std::vector<HookInfo> out;
  Lock lock(*this);
  bool changed = false;
  for (uint32_t k = 0; k < HookHighLocked(); ++k) {
    HookRecord& h = shared_->hooks[k];
    if (!h.inUse) continue;
    if (!ProcessAliveCached(h.pid, h.startTime)) {
      h.inUse = 0;
      changed = true;
      continue;
    }
    HookInfo i;
    i.id = h.id;
    i.kind = static_cast<HookKind>(h.kind);
    i.type = h.type;
    i.pid = h.pid;
    i.startTime = h.startTime;
    i.tid = h.tid;
    i.filterPid = h.filterPid;
    i.filterTid = h.filterTid;
    i.eventMin = h.eventMin;
    i.eventMax = h.eventMax;
    i.flags = h.flags;
    i.modulePath.assign(h.module, strnlen(h.module, kModulePathBytes));
    i.symbol.assign(h.symbol, strnlen(h.symbol, kSymbolBytes));
    i.offset = h.offset;
    i.fileDev = h.fileDev;
    i.fileIno = h.fileIno;
    i.fileSize = h.fileSize;
    i.fileMtimeNs = h.fileMtimeNs;
    out.push_back(std::move(i));
  }
  if (changed) {
    LowerHookHighLocked();
    shared_->hookGen.fetch_add(1);
  }
  // Newest first.
  std::sort(out.begin(), out.end(), [](const HookInfo& a, const HookInfo& b) { return a.id > b.id; });
  return out;
}

uint32_t UserStation::HookGeneration() const { return shared_->hookGen.load(std::memory_order_acquire); }

}  // namespace zelora::win::user
