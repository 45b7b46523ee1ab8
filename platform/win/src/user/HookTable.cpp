// Window hooks and WinEvent hooks: the station's records, the modules loaded for them in this process, the
// hook chains of the calling thread and the raising of WinEvents.
#include <dlfcn.h>
#include <link.h>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "HookTable.h"
#include "FileSupport.h"
#include "Messages.h"
#include "Messenger.h"
#include "ThreadQueue.h"
#include "UserCommon.h"
#include "UserStation.h"
#include "Window.h"
#include "win/module.h"
#include "win/station.h"
#include "zelora/log.h"

namespace zelora::win::user {
namespace {

constexpr uint32_t kLocalHookBit = 0x80000000u;
constexpr uint64_t kLivenessCheckMs = 1000;

struct Entry {
  uint32_t id;
  HOOKPROC proc;
};

// A chain being called on this thread; CallNextHookEx moves along the innermost one.
struct ActiveChain {
  std::vector<Entry> entries;
  size_t index = 0;
};
thread_local std::vector<ActiveChain*> tChains;

struct LocalHook {
  uint32_t id;
  int type;
  HOOKPROC proc;
  pid_t tid;
};

struct OwnWinEvent {
  WINEVENTPROC proc;
  pid_t tid;
};

struct ModuleFile {
  std::string path;
  std::string symbol;
  uint64_t offset = 0;
  struct stat st {};
  bool ok = false;
};

// Where a procedure lives: its module's path, its exported name and its offset from the module's base.
ModuleFile DescribeHook(const void* proc) {
  ModuleFile m;
  Dl_info info{};
  link_map* lm = nullptr;
  if (!dladdr1(proc, &info, reinterpret_cast<void**>(&lm), RTLD_DL_LINKMAP) || !lm) return m;
  m.path = lm->l_name && *lm->l_name ? lm->l_name : filekit::ExecutablePath();
  if (char* real = realpath(m.path.c_str(), nullptr)) {
    m.path = real;
    free(real);
  }
  if (info.dli_sname && info.dli_saddr == proc) m.symbol = info.dli_sname;
  m.offset = reinterpret_cast<uintptr_t>(proc) - lm->l_addr;
  m.ok = stat(m.path.c_str(), &m.st) == 0;
  return m;
}

int64_t MtimeNs(const struct stat& st) {
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

// Records in a hook where its procedure lives (Describe) and the module file as it is now, by which other
// processes find the same procedure; false with ERROR_MOD_NOT_FOUND when the module cannot be told.
bool RecordModule(const void* proc, HookInfo& info) {
  ModuleFile mod = DescribeHook(proc);
  if (!mod.ok) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return false;
  }
  info.modulePath = mod.path;
  info.symbol = mod.symbol;
  info.offset = mod.offset;
  info.fileDev = mod.st.st_dev;
  info.fileIno = mod.st.st_ino;
  info.fileSize = static_cast<uint64_t>(mod.st.st_size);
  info.fileMtimeNs = MtimeNs(mod.st);
  return true;
}

}  // namespace

struct HookTable::Impl {
  std::mutex mutex;
  std::vector<LocalHook> local;  // oldest first
  uint32_t nextLocal = 1;
  std::atomic<uint32_t> seenGen{UINT32_MAX};
  std::atomic<uint64_t> lastCheck{0};
  std::vector<HookInfo> station;  // newest first
  std::unordered_map<uint32_t, void*> resolved;  // station hook id -> procedure in this process (null: unusable)
  std::unordered_map<uint32_t, void*> own;       // procedures of the hooks this process set
  std::unordered_map<uint32_t, OwnWinEvent> ownWinEvents;
  struct Loaded {
    HMODULE module;  // the layer's reference: DllMain attach when loaded, detach when freed
    void* handle;    // the dynamic linker's, for names and the base address
  };
  std::unordered_map<std::string, Loaded> modules;  // by path
  std::atomic<bool> hasType[16] = {};
  std::atomic<bool> anyWinEvent{false};
  std::atomic<int> calling{0};

  void* Resolve(const HookInfo& h) {
    if (h.pid == CurrentPid()) {
      auto it = own.find(h.id);
      return it == own.end() ? nullptr : it->second;
    }
    if (h.modulePath.empty()) return nullptr;
    struct stat st {};
    if (stat(h.modulePath.c_str(), &st) != 0 || static_cast<uint64_t>(st.st_dev) != h.fileDev ||
        static_cast<uint64_t>(st.st_ino) != h.fileIno || static_cast<uint64_t>(st.st_size) != h.fileSize ||
        MtimeNs(st) != h.fileMtimeNs) {
      return nullptr;  // not the file that was hooked: its offsets mean nothing
    }
    // A library that another user could have written or swapped would run their code in this process.
    if (std::string why = station::UntrustedReason(h.modulePath, station::Trust::kLibrary); !why.empty()) {
      zelora::log::Write("zelora: ignoring the hook library " + h.modulePath + ": " + why);
      return nullptr;
    }
    void* handle = nullptr;
    uintptr_t base = 0;
    static const std::string exe = [] {
      std::string e = filekit::ExecutablePath();
      if (char* real = realpath(e.c_str(), nullptr)) {
        e = real;
        free(real);
      }
      return e;
    }();
    const bool self = h.modulePath == exe;
    if (self) {
      handle = dlopen(nullptr, RTLD_NOW);
    } else {
      auto it = modules.find(h.modulePath);
      if (it != modules.end()) {
        handle = it->second.handle;
      } else {
        // Loaded as the platform maps a hook library into a process: its DllMain sees the attach and may
        // refuse it, and then this process does without the hook.
        HMODULE module = LoadLibraryA(h.modulePath.c_str());
        if (!module) return nullptr;
        handle = dlopen(h.modulePath.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!handle) {
          FreeLibrary(module);
          return nullptr;
        }
        dlclose(handle);  // the layer's reference keeps it loaded
        modules[h.modulePath] = Loaded{module, handle};
      }
    }
    if (!handle) return nullptr;
    if (!h.symbol.empty()) {
      if (void* p = dlsym(handle, h.symbol.c_str())) return p;
    }
    link_map* lm = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &lm) != 0 || !lm) return nullptr;
    base = lm->l_addr;
    return reinterpret_cast<void*>(base + h.offset);
  }

  void Rebuild(std::vector<HookInfo> hooks) {
    std::unordered_map<uint32_t, void*> now;
    bool types[16] = {};
    bool winEvents = false;
    for (auto& h : hooks) {
      auto it = resolved.find(h.id);
      void* p = it != resolved.end() ? it->second : nullptr;
      if (it == resolved.end()) {
        // An in-context WinEvent hook limited to one process is loaded into that process only.
        const bool here = h.kind == HookKind::kWindow || h.filterPid == 0 || h.filterPid == CurrentPid();
        if (here && (h.kind == HookKind::kWindow || (h.flags & WINEVENT_INCONTEXT))) p = Resolve(h);
      }
      now[h.id] = p;
      if (h.kind == HookKind::kWindow && p && h.type >= 0 && h.type < 16) types[h.type] = true;
      if (h.kind == HookKind::kWinEvent) winEvents = true;
    }
    for (auto& l : local) {
      if (l.type >= 0 && l.type < 16) types[l.type] = true;
    }
    resolved.swap(now);
    station = std::move(hooks);
    for (int i = 0; i < 16; ++i) hasType[i].store(types[i]);
    anyWinEvent.store(winEvents);
    // Modules no hook needs any more are unloaded, but never while a hook procedure may be running.
    if (calling.load() == 0) {
      for (auto it = modules.begin(); it != modules.end();) {
        bool used = false;
        for (auto& h : station) used = used || h.modulePath == it->first;
        if (!used) {
          FreeLibrary(it->second.module);
          it = modules.erase(it);
        } else {
          ++it;
        }
      }
    }
  }
};

HookTable& HookTable::The() {
  static HookTable* t = new HookTable;
  return *t;
}

HookTable::Impl& HookTable::impl() {
  static Impl* i = new Impl;
  return *i;
}

void HookTable::Refresh() {
  Impl& m = impl();
  UserStation& st = UserStation::The();
  const uint32_t gen = st.HookGeneration();
  const uint64_t now = Now();
  if (gen == m.seenGen && now - m.lastCheck < kLivenessCheckMs) return;
  std::vector<HookInfo> hooks = st.Hooks();  // also drops hooks of processes that died
  std::lock_guard<std::mutex> lock(m.mutex);
  m.seenGen = st.HookGeneration();
  m.lastCheck = now;
  m.Rebuild(std::move(hooks));
}

HHOOK HookTable::SetWindowsHook(int type, HOOKPROC proc, DWORD threadId) {
  if (type != WH_KEYBOARD && type != WH_GETMESSAGE && type != WH_CALLWNDPROC) {
    SetLastError(ERROR_INVALID_HOOK_FILTER);
    return nullptr;
  }
  if (!proc) {
    SetLastError(ERROR_INVALID_FILTER_PROC);
    return nullptr;
  }
  Impl& m = impl();
  const pid_t tid = static_cast<pid_t>(threadId);
  if (tid && ThreadQueue::Find(tid)) {
    // A hook for one thread of this process stays in the process.
    std::lock_guard<std::mutex> lock(m.mutex);
    uint32_t id = kLocalHookBit | m.nextLocal++;
    m.local.push_back(LocalHook{id, type, proc, tid});
    m.hasType[type].store(true);
    return reinterpret_cast<HHOOK>(static_cast<uintptr_t>(id));
  }
  HookInfo info;
  if (!RecordModule(reinterpret_cast<const void*>(proc), info)) return nullptr;
  info.kind = HookKind::kWindow;
  info.type = type;
  info.tid = CurrentTid();
  info.filterTid = tid;
  EnsureReachable();
  ThreadQueue::Current();  // the setting thread's end removes the hook
  std::lock_guard<std::mutex> lock(m.mutex);
  uint32_t id = UserStation::The().AddHook(info);
  if (!id) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  m.own[id] = reinterpret_cast<void*>(proc);
  m.seenGen = UINT32_MAX;  // reread at the next call
  return reinterpret_cast<HHOOK>(static_cast<uintptr_t>(id));
}

bool HookTable::Unhook(HHOOK hook) {
  Impl& m = impl();
  const uint32_t id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hook));
  std::lock_guard<std::mutex> lock(m.mutex);
  if (id & kLocalHookBit) {
    for (auto it = m.local.begin(); it != m.local.end(); ++it) {
      if (it->id == id) {
        m.local.erase(it);
        return true;
      }
    }
    SetLastError(ERROR_INVALID_HOOK_HANDLE);
    return false;
  }
  if (!m.own.count(id) || !UserStation::The().RemoveHook(id, CurrentPid())) {
    SetLastError(ERROR_INVALID_HOOK_HANDLE);
    return false;
  }
  m.own.erase(id);
  m.seenGen = UINT32_MAX;
  return true;
}

bool HookTable::HasHooks(int type) {
  Refresh();
  return type >= 0 && type < 16 && impl().hasType[type].load();
}

LRESULT HookTable::Call(int type, int code, WPARAM wParam, LPARAM lParam) {
  if (!HasHooks(type)) return 0;
  Impl& m = impl();
  ActiveChain chain;
  const pid_t tid = CurrentTid();
  {
    std::lock_guard<std::mutex> lock(m.mutex);
    for (auto it = m.local.rbegin(); it != m.local.rend(); ++it) {
      if (it->type == type && it->tid == tid) chain.entries.push_back(Entry{it->id, it->proc});
    }
    for (auto& h : m.station) {
      if (h.kind != HookKind::kWindow || h.type != type) continue;
      if (h.filterTid && h.filterTid != tid) continue;
      auto it = m.resolved.find(h.id);
      if (it == m.resolved.end() || !it->second) continue;
      chain.entries.push_back(Entry{h.id, reinterpret_cast<HOOKPROC>(it->second)});
    }
  }
  if (chain.entries.empty()) return 0;
  m.calling.fetch_add(1);
  tChains.push_back(&chain);
  LRESULT r = chain.entries[0].proc(code, wParam, lParam);
  tChains.pop_back();
  m.calling.fetch_sub(1);
  return r;
}

LRESULT HookTable::CallNext(HHOOK, int code, WPARAM wParam, LPARAM lParam) {
  // The handle is not needed (hook procedures in other processes pass whatever they have): the chain being
  // called on this thread knows where it stands.
  if (tChains.empty()) return 0;
  ActiveChain* chain = tChains.back();
  if (chain->index + 1 >= chain->entries.size()) return 0;
  const size_t mine = chain->index++;
  LRESULT r = chain->entries[chain->index].proc(code, wParam, lParam);
  chain->index = mine;
  return r;
}

HWINEVENTHOOK HookTable::SetWinEventHook(DWORD eventMin, DWORD eventMax, WINEVENTPROC proc, DWORD idProcess,
                                         DWORD idThread, DWORD flags) {
  if (!proc || eventMin > eventMax) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HookInfo info;
  info.kind = HookKind::kWinEvent;
  info.tid = CurrentTid();
  info.filterPid = static_cast<pid_t>(idProcess);
  info.filterTid = static_cast<pid_t>(idThread);
  info.eventMin = eventMin;
  info.eventMax = eventMax;
  info.flags = flags;
  if ((flags & WINEVENT_INCONTEXT) && !RecordModule(reinterpret_cast<const void*>(proc), info)) return nullptr;
  EnsureReachable();
  ThreadQueue::Current();
  Impl& m = impl();
  std::lock_guard<std::mutex> lock(m.mutex);
  uint32_t id = UserStation::The().AddHook(info);
  if (!id) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  m.own[id] = reinterpret_cast<void*>(proc);
  m.ownWinEvents[id] = OwnWinEvent{proc, info.tid};
  m.seenGen = UINT32_MAX;
  return reinterpret_cast<HWINEVENTHOOK>(static_cast<uintptr_t>(id));
}

bool HookTable::UnhookWinEvent(HWINEVENTHOOK hook) {
  Impl& m = impl();
  const uint32_t id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hook));
  std::lock_guard<std::mutex> lock(m.mutex);
  if (!m.ownWinEvents.count(id) || !UserStation::The().RemoveHook(id, CurrentPid())) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  m.ownWinEvents.erase(id);
  m.own.erase(id);
  m.seenGen = UINT32_MAX;
  return true;
}

bool HookTable::AnyWinEventHook(DWORD event) {
  Refresh();
  Impl& m = impl();
  if (!m.anyWinEvent.load()) return false;
  std::lock_guard<std::mutex> lock(m.mutex);
  for (auto& h : m.station) {
    if (h.kind == HookKind::kWinEvent && event >= h.eventMin && event <= h.eventMax) return true;
  }
  return false;
}

void HookTable::Raise(DWORD event, HWND hwnd, LONG idObject, LONG idChild) {
  UserStation::The().BumpEventGeneration();
  Refresh();
  Impl& m = impl();
  if (!m.anyWinEvent.load()) return;
  struct Target {
    HookInfo info;
    void* proc;
  };
  std::vector<Target> targets;
  const pid_t pid = CurrentPid();
  const pid_t tid = CurrentTid();
  {
    std::lock_guard<std::mutex> lock(m.mutex);
    for (auto& h : m.station) {
      if (h.kind != HookKind::kWinEvent || event < h.eventMin || event > h.eventMax) continue;
      if (h.filterPid && h.filterPid != pid) continue;
      if (h.filterTid && h.filterTid != tid) continue;
      if ((h.flags & WINEVENT_SKIPOWNPROCESS) && h.pid == pid) continue;
      if ((h.flags & WINEVENT_SKIPOWNTHREAD) && h.pid == pid && h.tid == tid) continue;
      auto it = m.resolved.find(h.id);
      targets.push_back(Target{h, it == m.resolved.end() ? nullptr : it->second});
    }
  }
  const DWORD time = TickNow32();
  for (auto& t : targets) {
    if (t.info.flags & WINEVENT_INCONTEXT) {
      if (!t.proc) continue;
      m.calling.fetch_add(1);
      reinterpret_cast<WINEVENTPROC>(t.proc)(reinterpret_cast<HWINEVENTHOOK>(static_cast<uintptr_t>(t.info.id)),
                                             event, hwnd, idObject, idChild, static_cast<DWORD>(tid), time);
      m.calling.fetch_sub(1);
      continue;
    }
    if (t.info.pid == pid) {
      if (auto q = ThreadQueue::Find(t.info.tid)) {
        auto item = std::make_shared<SentItem>();
        item->kind = SentItem::kWinEvent;
        item->hookId = t.info.id;
        item->event = event;
        item->hwnd = hwnd;
        item->idObject = idObject;
        item->idChild = idChild;
        item->eventThread = static_cast<DWORD>(tid);
        item->eventTime = time;
        q->PushSent(item);
      }
      continue;
    }
    WireEvent e{t.info.id, event, HandleValue(hwnd), idObject, idChild, static_cast<uint32_t>(tid), time, t.info.tid};
    EnsureReachable();
    Messenger::The().SendFrame(t.info.pid, FrameType::kWinEvent, &e, sizeof e, nullptr, 0, 200);
  }
}

void HookTable::DeliverWinEvent(const SentItem& item) {
  Impl& m = impl();
  WINEVENTPROC proc = nullptr;
  {
    std::lock_guard<std::mutex> lock(m.mutex);
    auto it = m.ownWinEvents.find(item.hookId);
    if (it == m.ownWinEvents.end()) return;  // unhooked since
    proc = it->second.proc;
  }
  proc(reinterpret_cast<HWINEVENTHOOK>(static_cast<uintptr_t>(item.hookId)), item.event, item.hwnd, item.idObject,
       item.idChild, item.eventThread, item.eventTime);
}

void HookTable::ThreadEnded(pid_t tid) {
  Impl& m = impl();
  {
    std::lock_guard<std::mutex> lock(m.mutex);
    m.local.erase(std::remove_if(m.local.begin(), m.local.end(), [&](const LocalHook& l) { return l.tid == tid; }),
                  m.local.end());
    for (auto it = m.ownWinEvents.begin(); it != m.ownWinEvents.end();) {
      it = it->second.tid == tid ? m.ownWinEvents.erase(it) : std::next(it);
    }
    m.seenGen = UINT32_MAX;
  }
  UserStation::The().RemoveHooksOfThread(CurrentPid(), tid);
}

void RaiseEvent(DWORD event, HWND hwnd, LONG idObject, LONG idChild) {
  HookTable::The().Raise(event, hwnd, idObject, idChild);
}

}  // namespace zelora::win::user

using zelora::win::user::HookTable;

HHOOK SetWindowsHookExA(int idHook, HOOKPROC proc, HINSTANCE, DWORD threadId) {
  return HookTable::The().SetWindowsHook(idHook, proc, threadId);
}
HHOOK SetWindowsHookExW(int idHook, HOOKPROC proc, HINSTANCE, DWORD threadId) {
  return HookTable::The().SetWindowsHook(idHook, proc, threadId);
}
BOOL UnhookWindowsHookEx(HHOOK hook) { return HookTable::The().Unhook(hook); }
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
  return HookTable::The().CallNext(hook, code, wParam, lParam);
}

HWINEVENTHOOK SetWinEventHook(DWORD eventMin, DWORD eventMax, HMODULE, WINEVENTPROC proc, DWORD idProcess,
                              DWORD idThread, DWORD flags) {
  return HookTable::The().SetWinEventHook(eventMin, eventMax, proc, idProcess, idThread, flags);
}
BOOL UnhookWinEvent(HWINEVENTHOOK hook) { return HookTable::The().UnhookWinEvent(hook); }
void NotifyWinEvent(DWORD event, HWND hwnd, LONG idObject, LONG idChild) {
  HookTable::The().Raise(event, hwnd, idObject, idChild);
}
BOOL IsWinEventHookInstalled(DWORD event) { return HookTable::The().AnyWinEventHook(event); }
