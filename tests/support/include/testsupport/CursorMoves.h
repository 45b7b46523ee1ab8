// A reading cursor over page lines a test makes (lines_.Make), with settings and a text view of its own and words
// parted by blanks only; Moved tells the span a move narrows the first line to.
#pragma once

#include <utility>

#include <gtest/gtest.h>

#include "browser/reader/LineCursor.h"
#include "speech_services/settings/Settings.h"
#include "testsupport/ReaderDoubles.h"

namespace zelora::test {

class CursorMoves : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_.SetString(StringSetting::kWordDelimiters, " ");
    view_.settings = &settings_;
    cursor_.SetTextView(&view_);
    cursor_.AddObserver(&out_);
  }
  // The span narrowed by a move from (line 0, offset), as start and length; (-1, -1) when the move fails.
  std::pair<int, int> Moved(int offset, DAXNAVDIRECTION direction, DAXUNIT unit) {
    cursor_.SetPosition(CNodePosition(lines_.nodes[0].Get(), offset, 0, 0));
    if (!cursor_.Move(direction, unit)) return {-1, -1};
    const CLineRecord* r = cursor_.GetLines()->GetAt(0);
    return {r->start, r->length};
  }

  CSettings settings_;
  RecordingTextView view_;
  RecordingOutput out_;
  PageLines lines_;
  CLineCursor cursor_;
};

}  // namespace zelora::test
