// The station's word of registry changes, which lets every process keep what it read from the registry in memory
// and know, without touching the database, when that may no longer be what the database holds.
//
// One 64-bit word in a named segment of the station (kind "registry", name "changes"), shared by every process
// that uses the registry. Its high half counts marks; its low half is the id of the process that is writing, or 0.
// - A writer marks its start once it holds the database's write lock (inside BEGIN IMMEDIATE), and its end once
//   its commit or rollback is done; each mark adds one to the count. Since the write lock admits one process at
//   a time, the process that is between its start mark and the end of its commit is always the one the word
//   names: the end mark of a writer clears only its own id.
// - A reader takes the word before it looks at what it kept. A word that names a writer is unsettled: a commit
//   may be under way or just made, so nothing may be answered from memory or kept. A settled word equal to the
//   one the kept values were read under means no write has started since they were read, so they are what the
//   database holds; any other word means they may be stale.
// So a read that starts after a commit has ended (in any process) never gets a value older than that commit.
// A writer that died between its marks (its transaction was then committed or rolled back) is cleared by the
// first reader that finds its process gone. The segment is made afresh (zeroed) when no process holds it, which
// only happens when no process keeps anything.
#pragma once

#include <cstdint>
#include <memory>

#include "win/types.h"

namespace zelora::win::detail {
class SharedSegment;
}

namespace zelora::win::reg {

class RegistryChanges {
 public:
  using Mark = uint64_t;

  // Opens the station's word; ERROR_SUCCESS or why it could not.
  DWORD Attach();
  void Detach();
  bool Attached() const { return word_ != nullptr; }

  // The word as it is now; while detached, an unsettled word.
  Mark Now();
  // Whether no writer is marked: only then may a read be answered from memory or kept.
  static bool Settled(Mark mark) { return (mark & kWriterBits) == 0; }

  // Around a write transaction (see above); nothing while detached.
  void BeginWrite();
  void EndWrite();

 private:
  static constexpr Mark kWriterBits = 0xFFFFFFFFu;
  static constexpr Mark kOneMark = Mark{1} << 32;

  std::shared_ptr<detail::SharedSegment> segment_;
  Mark* word_ = nullptr;
};

}  // namespace zelora::win::reg
