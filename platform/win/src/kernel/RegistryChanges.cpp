#include "RegistryChanges.h"

#include <atomic>
#include <cerrno>
#include <signal.h>
#include <unistd.h>

#include "SharedSegment.h"

namespace zelora::win::reg {
namespace {

constexpr uint64_t kWordBytes = 64;  // one cache line of its own

uint32_t OwnId() { return static_cast<uint32_t>(getpid()); }

// A process that no longer exists (one of another user still counts as existing).
bool ProcessGone(uint32_t pid) { return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

}  // namespace

DWORD RegistryChanges::Attach() {
  if (word_) return ERROR_SUCCESS;
  auto r = detail::SharedSegment::Open("registry", "changes", /*create=*/true, kWordBytes, /*mapWhole=*/true);
  if (!r.segment) return r.error == ERROR_SUCCESS ? ERROR_INVALID_HANDLE : r.error;
  if (r.segment->Size() < sizeof(Mark)) return ERROR_INVALID_HANDLE;
  segment_ = std::move(r.segment);
  word_ = static_cast<Mark*>(segment_->Base());
  return ERROR_SUCCESS;
}

void RegistryChanges::Detach() {
  word_ = nullptr;
  segment_.reset();
}

RegistryChanges::Mark RegistryChanges::Now() {
  if (!word_) return kWriterBits;
  std::atomic_ref<Mark> word(*word_);
  Mark mark = word.load();
  const auto writer = static_cast<uint32_t>(mark & kWriterBits);
  if (writer != 0 && ProcessGone(writer)) {
    const Mark cleared = (mark & ~kWriterBits) + kOneMark;
    if (word.compare_exchange_strong(mark, cleared)) mark = cleared;  // else `mark` is the newer word
  }
  return mark;
}

void RegistryChanges::BeginWrite() {
  if (!word_) return;
  std::atomic_ref<Mark> word(*word_);
  const Mark self = OwnId();
  Mark mark = word.load();
  while (!word.compare_exchange_weak(mark, ((mark & ~kWriterBits) + kOneMark) | self)) {
  }
}

void RegistryChanges::EndWrite() {
  if (!word_) return;
  std::atomic_ref<Mark> word(*word_);
  const Mark self = OwnId();
  Mark mark = word.load();
  for (;;) {
    const Mark writer = mark & kWriterBits;
    const Mark next = ((mark & ~kWriterBits) + kOneMark) | (writer == self ? 0 : writer);
    if (word.compare_exchange_weak(mark, next)) return;
  }
}

}  // namespace zelora::win::reg
