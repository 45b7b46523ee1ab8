// The shared mapping "VEK_IPC_SYNC_1": 64 bytes shared by every process of the station that uses the
// speech-output library. The first 4 bytes hold the id of the process that last started talking (0: none
// yet); the other 60 are reserved and zero. No lock guards it: the id is one aligned 32-bit value, read and
// written whole.
//
// The mapping lives as long as some process holds it (see win/memory.h), so a process that died may have
// left its id behind; Alive tells whether an id still names a running process.
#pragma once

#include <cstdint>

#include "win/types.h"

namespace zelora::vek {

class SpeakerMapping {
 public:
  static constexpr const char* kName = "VEK_IPC_SYNC_1";
  static constexpr DWORD kBytes = 64;

  // Opens the mapping, or creates it (zeroed) when it does not exist. When neither works the mapping stays
  // unavailable (Available() false): speech works, without arbitration between processes.
  SpeakerMapping();
  // Unmaps the view and closes the mapping.
  ~SpeakerMapping();
  SpeakerMapping(const SpeakerMapping&) = delete;
  SpeakerMapping& operator=(const SpeakerMapping&) = delete;

  bool Available() const { return view_ != nullptr; }
  // The id of the process that last started talking; 0 when none (or the mapping is unavailable).
  uint32_t Talker() const;
  void SetTalker(uint32_t processId);

  // True when processId names a running process.
  static bool Alive(uint32_t processId);

 private:
  HANDLE mapping_ = nullptr;
  volatile uint32_t* view_ = nullptr;
};

}  // namespace zelora::vek
