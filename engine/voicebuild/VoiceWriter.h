// CVoiceWriter: writes a voice folder of the engine from recorded diphones: one recording (stem) per diphone,
// its pitch marks and occurrences, the symbol files, phonegraphs, questions and rank trees, the phone map,
// the vector list and join statistics, and the configuration.
//
// Each phone has two states: state 2 of "a" and state 1 of "y" come from the two halves of stem "a-y". State 1
// asks about the phone before it, state 2 about the one after it (looking past a word boundary "|"); a context
// without a recording falls to the state's default leaf, which holds all of that state's occurrences.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zelora::engine::voicebuild {

// One recorded diphone, ready for the voice: samples at the voice's rate, the sample where its second phone
// begins, and its pitch epochs (seconds).
struct SourceDiphone {
  std::string name;   // the stem name
  std::string left;   // base phone of its first half
  std::string right;  // base phone of its second half
  std::vector<int16_t> samples;
  size_t boundary = 0;
  std::vector<double> epochs;
};

struct VoiceDescription {
  std::string name = "en-us-1";
  long language = 0x10000;
  int rate = 22050;
  std::vector<std::string> phones;        // base phones, in vocabulary order after the special symbols
  std::vector<std::string> voicedPhones;  // their voiced members
  std::map<std::string, std::string> runtimeMap;  // runtime phone name -> base phone
  std::string copying;  // the source's copyright text
  std::string notice;   // what was changed
};

class CVoiceWriter {
 public:
  // Writes the voice into `folder` (created). False with Error() on failure.
  bool Write(const std::string& folder, const VoiceDescription& voice, const std::vector<SourceDiphone>& source);
  const std::string& Error() const { return error_; }
  // What was written (for the builder's report).
  size_t Stems() const { return stems_; }
  size_t Leaves() const { return leaves_; }
  size_t Occurrences() const { return occurrences_; }

 private:
  bool Fail(const std::string& why);

  std::string error_;
  size_t stems_ = 0, leaves_ = 0, occurrences_ = 0;
};

// The symbols that come before the phones in the phone vocabulary.
extern const char* const kSpecialPhones[4];

}  // namespace zelora::engine::voicebuild
