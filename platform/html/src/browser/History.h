// The travel log of a control's top frame: its entries and the current one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Loader.h"

namespace zelora::html {

// Where one frame of a page was: its place among the frames (the index of each frame on the way down from the
// top page, in document order) and the address it showed.
struct FrameAddress {
  std::vector<size_t> path;
  std::u16string url;
};

class History {
 public:
  struct Entry {
    std::u16string url;
    std::u16string title;
    bool posted = false;                       // the page was the answer to a POST
    std::shared_ptr<const LoadResult> answer;  // that answer, shown again instead of posting again
    uint64_t keptSince = 0;                    // the clearing of kept answers it was kept after
    // The showing of the top page the entry belongs to: the entries that its frames' moves added share it.
    uint64_t visit = 0;
    // Where the page's frames were at this entry (empty: where their elements' src puts them).
    std::vector<FrameAddress> frames = {};
  };

  // Adds an entry after the current one (dropping the entries ahead of it) and makes it current.
  void Add(Entry entry);
  // Replaces the current entry (adds one when there is none).
  void ReplaceCurrent(Entry entry);
  // The index of the entry delta steps from the current one, or -1 when there is none.
  int Step(int delta) const;
  const Entry& At(int index) const { return entries_[static_cast<size_t>(index)]; }
  // The answer kept with an entry, null when none is kept or the kept answers were cleared since.
  std::shared_ptr<const LoadResult> KeptAnswer(int index) const;
  // Forgets the answers kept by every history of the process (ClearPageCache).
  static void ForgetKeptAnswers();
  void SetCurrent(int index) { current_ = index; }
  void SetCurrentTitle(std::u16string title);
  void SetCurrentFrames(std::vector<FrameAddress> frames);
  int Current() const { return current_; }
  size_t Size() const { return entries_.size(); }

 private:
  // Only the latest answers to POSTs are kept (they may be large); older ones are dropped.
  void DropOldAnswers();

  static constexpr size_t kMaxEntries = 100;
  static constexpr size_t kMaxAnswers = 8;
  std::vector<Entry> entries_;
  int current_ = -1;
};

}  // namespace zelora::html
