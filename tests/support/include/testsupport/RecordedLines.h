// A line output for tests that records the text of each list it is given, in order (an announcer's channel, a
// view's status line).
#pragma once

#include <string>
#include <vector>

#include "speech_services/lines/LineList.h"
#include "speech_services/lines/LineListOutput.h"
#include "speech_services/lines/LineRecord.h"

namespace zelora::test {

class RecordedLines : public ILineListOutput {
 public:
  // With `markStops`, each Stop (a flush) is recorded as "|".
  explicit RecordedLines(bool markStops = false) : markStops_(markStops) {}

  std::vector<std::string> lines;

  void SetLines(CLineList* list) override {
    std::string text;
    for (int i = 0; list && i < list->GetCount(); ++i) text += list->GetAt(i)->GetText();
    lines.push_back(text);
  }
  void Stop() override {
    if (markStops_) lines.push_back("|");
  }
  // The texts without the flushes.
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const std::string& l : lines)
      if (!markStops_ || l != "|") texts.push_back(l);
    return texts;
  }
  std::string Last() const {
    const auto texts = Texts();
    return texts.empty() ? std::string() : texts.back();
  }
  bool Has(const std::string& text) const {
    for (const std::string& l : lines)
      if (l == text) return true;
    return false;
  }

 private:
  bool markStops_;
};

}  // namespace zelora::test
