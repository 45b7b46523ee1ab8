// The travel log of a control's top frame: its entries and the current one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Loader.h"

namespace zelora::html {

class History {
 public:
  struct Entry {
    std::u16string url;
    std::u16string title;
    bool posted = false;                       // the page was the answer to a POST
    std::shared_ptr<const LoadResult> answer;  // that answer, shown again instead of posting again
    uint64_t keptSince = 0;                    // the clearing of kept answers it was kept after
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
