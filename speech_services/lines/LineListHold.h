// CLineListHold: an output's hold on a line list it keeps past the call that gave it (see CLineList). It holds
// one list at a time; setting another or null lets go of the one before.
#pragma once

#include "speech_services/lines/LineList.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CLineListHold {
 public:
  CLineListHold() = default;
  ~CLineListHold() { Set(nullptr); }
  CLineListHold(const CLineListHold&) = delete;
  CLineListHold& operator=(const CLineListHold&) = delete;

  void Set(CLineList* lines) {
    if (lines == lines_) return;
    if (lines) lines->Hold();
    if (lines_) lines_->Unhold();
    lines_ = lines;
  }
  // Lets go when `lines` is the list held (its owner is about to delete it).
  void Release(CLineList* lines) {
    if (lines && lines == lines_) Set(nullptr);
  }
  CLineList* Get() const { return lines_; }

 private:
  CLineList* lines_ = nullptr;
};

ZELORA_API_END
