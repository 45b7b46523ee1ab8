#include "speech_output/SpeakerMapping.h"

#include <cstring>

#include "win/memory.h"
#include "win/process.h"
#include "win/sync.h"

namespace zelora::vek {

SpeakerMapping::SpeakerMapping() {
  bool created = false;
  mapping_ = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, kName);
  if (!mapping_) {
    mapping_ = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kBytes, kName);
    // Another process may have created it between the two calls: then it is theirs and already in use.
    created = mapping_ && GetLastError() != ERROR_ALREADY_EXISTS;
  }
  if (!mapping_) return;
  void* view = MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, 0);
  if (!view) {
    CloseHandle(mapping_);
    mapping_ = nullptr;
    return;
  }
  if (created) memset(view, 0, kBytes);
  view_ = static_cast<volatile uint32_t*>(view);
}

SpeakerMapping::~SpeakerMapping() {
  if (view_) UnmapViewOfFile(const_cast<uint32_t*>(view_));
  if (mapping_) CloseHandle(mapping_);
}

uint32_t SpeakerMapping::Talker() const { return view_ ? __atomic_load_n(view_, __ATOMIC_ACQUIRE) : 0; }

void SpeakerMapping::SetTalker(uint32_t processId) {
  if (view_) __atomic_store_n(view_, processId, __ATOMIC_RELEASE);
}

bool SpeakerMapping::Alive(uint32_t processId) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
  if (!process) return false;
  const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
}

}  // namespace zelora::vek
