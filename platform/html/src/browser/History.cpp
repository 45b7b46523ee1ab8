#include "History.h"

#include <atomic>

namespace zelora::html {

namespace {

// How many times the kept answers of the process were forgotten.
std::atomic<uint64_t> gAnswerClearings{0};

}  // namespace

std::shared_ptr<const LoadResult> History::KeptAnswer(int index) const {
  const Entry& entry = At(index);
  return entry.keptSince == gAnswerClearings.load() ? entry.answer : nullptr;
}

void History::ForgetKeptAnswers() { gAnswerClearings.fetch_add(1); }

void History::Add(Entry entry) {
  entry.keptSince = gAnswerClearings.load();
  entries_.resize(static_cast<size_t>(current_ + 1));
  entries_.push_back(std::move(entry));
  if (entries_.size() > kMaxEntries) entries_.erase(entries_.begin());
  current_ = static_cast<int>(entries_.size()) - 1;
  DropOldAnswers();
}

void History::ReplaceCurrent(Entry entry) {
  if (current_ < 0) {
    Add(std::move(entry));
    return;
  }
  entry.keptSince = gAnswerClearings.load();
  entries_[static_cast<size_t>(current_)] = std::move(entry);
  DropOldAnswers();
}

void History::DropOldAnswers() {
  size_t kept = 0;
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
    if (it->answer && ++kept > kMaxAnswers) it->answer = nullptr;
}

int History::Step(int delta) const {
  int target = current_ + delta;
  return target >= 0 && target < static_cast<int>(entries_.size()) && current_ >= 0 ? target : -1;
}

void History::SetCurrentTitle(std::u16string title) {
  if (current_ >= 0) entries_[static_cast<size_t>(current_)].title = std::move(title);
}

void History::SetCurrentFrames(std::vector<FrameAddress> frames) {
  if (current_ >= 0) entries_[static_cast<size_t>(current_)].frames = std::move(frames);
}

}  // namespace zelora::html
