// The espeak-ng voice the runtime speaks each language with, kept between runs in the data folder.
//
// Choosing the voices means reading every voice file espeak-ng has (some three hundred) on every start; the
// choice changes only when espeak-ng's voice files do, so it is written down once and read back while the
// files stay as they were. The key names espeak-ng's version and data folder and the modification times of the
// voice folders (a voice added, removed or replaced changes the time of the folder that holds it), and of its
// phoneme data (replaced with every upgrade of the data).
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace zelora::tts {

class EspeakVoiceTable {
 public:
  using Voices = std::map<uint32_t, std::string>;  // language value -> espeak-ng voice identifier

  // The key of espeak-ng's voice files as they are now; empty when the data folder cannot be read.
  static std::string Key(const std::string& version, const std::string& dataFolder);

  // The table written for `key`, or false (no file, another key, or a line that is not a voice of a known
  // language: a damaged file is chosen again, never trusted).
  static bool Read(const std::string& file, const std::string& key, Voices* voices);

  // Writes the table for `key` (into a new file renamed over the old, so that a reader never sees half); a
  // table with a voice that is not an identifier is not written.
  static bool Write(const std::string& file, const std::string& key, const Voices& voices);

  // A voice identifier as espeak-ng names its voice files: a path below its language folder.
  static bool IsIdentifier(const std::string& id);
};

}  // namespace zelora::tts
