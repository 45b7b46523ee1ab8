// The layout of the station's shared tables, shared by the sources of UserStation: the file's records (every
// process of the station maps the same layout, so a change here is a change of kStationVersion), the station's
// view of them, the copies of a process's own records, and the handle encoding of window slots.
#pragma once

#include <atomic>
#include <algorithm>
#include <cstring>
#include <map>
#include <pthread.h>
#include <string>
#include <string_view>

#include "UserStation.h"

namespace zelora::win::user {

constexpr uint32_t kStationMagic = 0x5A55534Du;  // "ZUSM"
constexpr uint32_t kStationVersion = 4;

struct ProcessRecord {
  uint32_t inUse;
  int32_t pid;
  uint64_t startTime;
};

struct WindowRecord {
  uint32_t inUse;
  uint16_t gen;
  uint16_t messageOnly;
  int32_t pid;
  int32_t tid;
  uint32_t process;
  uint32_t parent;
  uint32_t owner;
  uint32_t style;
  uint32_t exStyle;
  int64_t id;
  uint64_t serial;
  uint64_t zorder;
  uint16_t classLen;
  uint16_t titleLen;
  uint32_t titleFull;
  RECT screen;  // window and client rectangles in screen coordinates
  RECT client;
  char16_t cls[kNameChars];
  char16_t title[kNameChars];
};

struct AtomRecord {
  uint16_t len;
  char16_t name[kNameChars - 1];
};

struct HookRecord {
  uint32_t inUse;
  uint32_t id;
  int32_t kind;
  int32_t type;
  int32_t pid;
  int32_t tid;
  uint64_t startTime;
  uint32_t process;
  int32_t filterPid;
  int32_t filterTid;
  uint32_t eventMin, eventMax, flags;
  uint64_t offset;
  uint64_t fileDev, fileIno, fileSize;
  int64_t fileMtimeNs;
  char module[kModulePathBytes];
  char symbol[kSymbolBytes];
};

struct ForegroundRecord {
  uint32_t hwnd;
  int32_t pid;
  int32_t tid;
  uint32_t active, focus, caret;
  RECT caretRect;
};

struct ClipboardRecord {
  int32_t openPid, openTid;
  uint64_t openStart;
  uint32_t openHwnd, owner, sequence, formats;
};

struct UserStation::Shared {
  uint32_t magic;
  uint32_t version;
  uint64_t epoch;  // counts the times the tables were laid out again
  pthread_mutex_t mutex;
  uint64_t serial;
  std::atomic<uint32_t> hookGen;
  uint32_t nextHookId;
  uint32_t windowHigh;  // slots at or above are unused
  uint32_t atomCount;
  uint32_t hookHigh;  // hook slots at or above are unused
  ForegroundRecord foreground;
  ClipboardRecord clipboard;
  std::atomic<uint8_t> asyncKeys[256];
  std::atomic<uint64_t> eventGen;
  POINT cursor;
  ProcessRecord processes[kMaxProcesses];
  HookRecord hooks[kMaxHooks];
  AtomRecord atoms[kMaxAtoms];
  WindowRecord windows[kMaxWindows];
};

// Copies of this process's own records, put back should the tables be laid out again.
struct UserStation::OwnRecords {
  std::map<uint32_t, WindowRecord> windows;  // by slot
  std::map<uint32_t, HookRecord> hooks;      // by id
  std::map<uint32_t, AtomRecord> atoms;      // the registered messages this process uses, by index
};

inline void SetName(char16_t* dst, uint16_t* len, std::u16string_view s, size_t cap) {
  size_t n = std::min(s.size(), cap - 1);
  std::memcpy(dst, s.data(), n * sizeof(char16_t));
  dst[n] = 0;
  *len = static_cast<uint16_t>(n);
}

inline void CopyPath(char* dst, const std::string& s, size_t cap) {
  size_t n = std::min(s.size(), cap - 1);
  std::memcpy(dst, s.data(), n);
  dst[n] = 0;
}

inline uint32_t EncodeHwnd(uint32_t slot, uint16_t gen) {
  return (static_cast<uint32_t>(gen) << 16) | ((slot + 1) << 2);
}

inline bool DecodeHwnd(uint32_t h, uint32_t* slot, uint16_t* gen) {
  if (h & 3) return false;
  uint32_t s = (h & 0xFFFF) >> 2;
  if (s == 0 || s > kMaxWindows) return false;
  *slot = s - 1;
  *gen = static_cast<uint16_t>(h >> 16);
  return *gen != 0;
}

}  // namespace zelora::win::user
